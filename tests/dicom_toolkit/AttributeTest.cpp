/*
 * Tests ToolkitImage attribute handling: typed values set through setAttribute must survive a
 * write and read in both little-endian syntaxes and read back as text, integer or real. It also
 * covers dictionary descriptions, sorted tag enumeration, copying and removal, refusal of
 * mismatched values and forbidden tags, and the choice of character set for non-ASCII names. The
 * last test covers ToolkitImageList's one-based items, which share their image with the caller.
 * Round trips go through writtenAndReadBack.
 */
#include "core/StationError.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "support/TestStation.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace station;

namespace {

// Writes to a temporary folder and reads the file back; the folder is removed only when the
// function returns, after the read.
ToolkitImage writtenAndReadBack(ToolkitImage& image, const QString& syntax = ToolkitImage::implicitLittleEndian())
{
    QTemporaryDir dir;
    image.writeDicom(dir.filePath("a.dcm"), syntax);
    return ToolkitImage::readDicom(dir.filePath("a.dcm"));
}

}  // namespace

TEST(Attributes, ValuesSurviveWriteAndReadWithTheirDictionaryForm)
{
    ToolkitImage image;
    image.setStudyUid(QStringLiteral("1.2.3.4"));
    image.setPatientName(QStringLiteral("Muster"), QStringLiteral("Hans"));
    image.setAttribute(0x0010, 0x0020, QStringLiteral("4711"));
    image.setAttribute(0x0028, 0x1050, 1997.5);              // DS from a real number
    image.setAttribute(0x0028, 0x1051, 3996);                // DS from an integer
    image.setAttribute(0x0020, 0x0013, 7);                   // IS
    image.setAttribute(0x0028, 0x0010, 300);                 // US
    image.setAttribute(0x0008, 0x0008, QStringLiteral("SECONDARY\\DERIVED"));
    image.setAttribute(0x0019, 0x0020, 1.5);                 // private: text
    image.setAttribute(0x0019, 0x0022, 3);
    image.setAttribute(0x0010, 0x1020, QString());           // present but empty
    image.setAttribute(0x0028, 0x1052, 1.0 / 3.0);           // DS keeps to 16 characters
    // Every check runs for both syntaxes, and SCOPED_TRACE names the one that failed.
    for (const QString& syntax : {ToolkitImage::implicitLittleEndian(), ToolkitImage::explicitLittleEndian()}) {
        SCOPED_TRACE(syntax.toStdString());
        const ToolkitImage back = writtenAndReadBack(image, syntax);
        EXPECT_EQ(back.studyUid(), "1.2.3.4");
        // Last and first name are joined with a caret.
        EXPECT_EQ(back.patientName(), "Muster^Hans");
        EXPECT_EQ(back.patientId(), "4711");
        EXPECT_EQ(back.attribute(0x0028, 0x1050), "1997.5");
        // attributeInt rounds the decimal string, so 1997.5 becomes 1998.
        EXPECT_EQ(back.attributeInt(0x0028, 0x1050), 1998);
        EXPECT_EQ(back.attribute(0x0028, 0x1051), "3996");
        EXPECT_EQ(back.attributeInt(0x0020, 0x0013), 7);
        EXPECT_EQ(back.attributeInt(0x0028, 0x0010), 300);
        EXPECT_EQ(back.attribute(0x0008, 0x0008), "SECONDARY\\DERIVED");
        EXPECT_EQ(back.attribute(0x0019, 0x0020), "1.5");
        EXPECT_EQ(back.attributeReal(0x0019, 0x0020), 1.5);
        EXPECT_EQ(back.attributeInt(0x0019, 0x0022), 3);
        // An empty value still counts as present, unlike an attribute that was never set.
        EXPECT_TRUE(back.hasAttribute(0x0010, 0x1020));
        EXPECT_EQ(back.attribute(0x0010, 0x1020), "");
        EXPECT_LE(back.attribute(0x0028, 0x1052).size(), 16);
        EXPECT_NEAR(back.attributeReal(0x0028, 0x1052), 1.0 / 3.0, 1e-12);
        EXPECT_FALSE(back.hasAttribute(0x0010, 0x0030));
        // A missing attribute returns the default that was passed in.
        EXPECT_EQ(back.attributeInt(0x0010, 0x0030, -5), -5);
    }
}

TEST(Attributes, DescriptionEnumerationRemovalAndCopy)
{
    // Descriptions come from the dictionary; private tags get the generic "Private Tag".
    EXPECT_EQ(ToolkitImage::description(0x7FE0, 0x0010), "Pixel Data");
    EXPECT_EQ(ToolkitImage::description(0x0028, 0x1050).toUpper(), "WINDOW CENTER");
    EXPECT_EQ(ToolkitImage::description(0x0008, 0x0018), "SOP Instance UID");
    EXPECT_EQ(ToolkitImage::description(0x0019, 0x0020), "Private Tag");

    ToolkitImage image;
    const quint16 pixels[4] = {1, 2, 3, 4};
    // A 2 by 2 image; setting pixels also adds the pixel module attributes.
    image.setPixels({pixels, 2, 2, 1, 1, 16, 12, false});
    image.setAttribute(0x0010, 0x0010, QStringLiteral("A^B"));
    image.setAttribute(0x0008, 0x0060, QStringLiteral("CR"));
    const QList<ToolkitTag> tags = image.attributeTags();
    // Tags come back sorted, so 0008,0060, though set last, is first and pixel data is last.
    EXPECT_EQ(tags.first(), (ToolkitTag{0x0008, 0x0060}));
    EXPECT_EQ(tags.last(), (ToolkitTag{0x7FE0, 0x0010}));
    EXPECT_TRUE(tags.contains(ToolkitTag{0x0028, 0x0010}));  // the pixel module follows the pixels
    // The sort key puts the group in the high 16 bits: 0008,0060 becomes 0x00080060, below
    // 0x00100010.
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end(), [](const ToolkitTag& a, const ToolkitTag& b) {
        return (a.group << 16 | a.element) < (b.group << 16 | b.element);
    }));

    ToolkitImage copy;
    // The copy gets the attributes but not the pixels, and removing from the copy leaves the
    // source's attribute in place.
    copy.copyAttributesFrom(image);
    EXPECT_EQ(copy.attribute(0x0010, 0x0010), "A^B");
    EXPECT_FALSE(copy.hasPixels());
    copy.removeAttribute(0x0010, 0x0010);
    EXPECT_FALSE(copy.hasAttribute(0x0010, 0x0010));
    EXPECT_TRUE(image.hasAttribute(0x0010, 0x0010));
}

TEST(Attributes, WrongValuesAndForbiddenTagsAreRefused)
{
    ToolkitImage image;
    // Each case pairs a refused value with its expected StationError number.
    const struct {
        quint16 group, element;
        const char* value;
        int number;
    } cases[] = {
        {0x0028, 0x0010, "three hundred", StationError::TypeMismatch},
        {0x0008, 0x1115, "text for a sequence", StationError::TypeMismatch},
        {0x0002, 0x0010, "1.2.840.10008.1.2", StationError::InvalidCall},
        {0x7FE0, 0x0010, "pixels", StationError::InvalidCall},
    };
    // A call that doesn't throw is a failure; a wrong number is reported along with the value.
    for (const auto& c : cases) {
        try {
            image.setAttribute(c.group, c.element, QString::fromLatin1(c.value));
            ADD_FAILURE() << c.value;
        } catch (const StationError& e) {
            EXPECT_EQ(e.number(), c.number) << c.value;
        }
    }
}

TEST(Attributes, NamesOutsideAsciiKeepTheirLetters)
{
    ToolkitImage latin;
    latin.setPatientName(QStringLiteral("Müller"), QStringLiteral("Åsa"));
    ToolkitImage back = writtenAndReadBack(latin);
    // Names that fit Latin-1 set the character set to ISO_IR 100.
    EXPECT_EQ(back.attribute(0x0008, 0x0005), "ISO_IR 100");
    EXPECT_EQ(back.patientName(), QStringLiteral("Müller^Åsa"));

    // A letter Latin-1 cannot hold moves the whole image to UTF-8, earlier values included.
    back.setAttribute(0x0008, 0x1030, QStringLiteral("Thorax Ł"));
    back = writtenAndReadBack(back);
    // After the Latin-1-breaking letter, the set is ISO_IR 192 and the earlier name still reads
    // correctly.
    EXPECT_EQ(back.attribute(0x0008, 0x0005), "ISO_IR 192");
    EXPECT_EQ(back.patientName(), QStringLiteral("Müller^Åsa"));
    EXPECT_EQ(back.studyDescription(), QStringLiteral("Thorax Ł"));
}

TEST(ImageList, ItemsFromOneAndSharedHandles)
{
    // Items are numbered from 1.
    ToolkitImageList list;
    ToolkitImage first, second;
    list.add(first);
    list.add(second);
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(list.item(1).isSameImage(first));
    // item returns a handle to the same image, so a change made through the list shows in second.
    list.item(2).setAttribute(0x0010, 0x0020, QStringLiteral("shared"));
    EXPECT_EQ(second.patientId(), "shared");
    // clone yields a separate image.
    EXPECT_FALSE(second.clone().isSameImage(second));
    // 0 and 3 both lie outside the valid range 1 to 2.
    for (int bad : {0, 3}) {
        try {
            list.item(bad);
            ADD_FAILURE() << bad;
        } catch (const StationError& e) {
            EXPECT_EQ(e.number(), StationError::SubscriptOutOfRange);
        }
    }
    // Removing item 1 moves second to position 1.
    list.remove(1);
    EXPECT_TRUE(list.item(1).isSameImage(second));
    list.clear();
    EXPECT_EQ(list.count(), 0);
}
