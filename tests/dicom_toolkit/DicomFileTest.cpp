/*
 * Tests reading and writing DICOM files through ToolkitImage and ToolkitImageList. Broken, hostile
 * or deeply nested input must fail with ToolkitError, and a missing file must report FileNotFound.
 * Stored pixel bits must be normalised, a stored window must win over the default window, and a
 * write must replace its target only once the file is complete. Hostile input is assembled from
 * raw elements by element() and read from memory by readError, while the disk-full case runs in a
 * death-test child under a file size limit.
 */
#include "support/images/ToolkitTestSupport.h"
#include "support/TestStation.h"
#include "core/StationError.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/ToolkitImageList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>

using namespace station;
using namespace station::test;

namespace {

// A 12-bit pattern up to 4095 in 16-bit samples, plus a fresh instance UID, a class UID and a
// patient name, so the file reads as an image.
ToolkitImage sampleImage(int width = 64, int height = 48)
{
    const Samples s = patternSamples(width, height, 1, 4095);
    ToolkitImage image;
    image.setPixels({s.values.data(), width, height, 1, 1, 16, 12, false});
    image.setInstanceUid(NewUID());
    image.setAttribute(0x0008, 0x0016, QStringLiteral("1.2.840.10008.5.1.4.1.1.7"));
    image.setAttribute(0x0010, 0x0010, QStringLiteral("Muster^Hans"));
    return image;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // Gives an empty array when the file can't be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Implicit little endian elements, as a hostile file would lay them out.
QByteArray element(quint16 group, quint16 element, quint32 length, const QByteArray& value = {})
{
    // The 8-byte header is group, element and a 32-bit length in host byte order. The value is
    // appended unchanged, so the length can disagree with it on purpose.
    QByteArray out(8, '\0');
    std::memcpy(out.data(), &group, 2);
    std::memcpy(out.data() + 2, &element, 2);
    std::memcpy(out.data() + 4, &length, 4);
    return out + value;
}

// 0 means the bytes were read without throwing; the name only labels errors.
int readError(const QByteArray& data)
{
    try {
        ToolkitImageList list;
        list.readData(data, QStringLiteral("test data"));
        return 0;
    } catch (const StationError& e) {
        return e.number();
    }
}

// Child side of a death test: writes under a file size limit and exits with
// the error number (0 when the write succeeded).
[[noreturn]] void writeWithFileSizeLimit(const QString& target, rlim_t bytes)
{
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // child.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        // 400 by 300 samples of 2 bytes give 240000 pixel bytes, far above the 20000-byte limit
        // the test uses.
        ToolkitImage image = sampleImage(400, 300);
        image.writeDicom(target);
    } catch (const StationError& e) {
        // _Exit ends the child without running destructors or exit handlers, so the exit code is
        // exactly the error number.
        std::_Exit(e.number());
    }
    std::_Exit(0);
}

}  // namespace

TEST(DicomRead, TruncatedDamagedAndHostileFilesFailWithToolkitError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("valid.dcm"));
    sampleImage().writeDicom(path);
    const QByteArray valid = fileBytes(path);
    ASSERT_EQ(readError(valid), 0);

    // A size of 26 takes the 25-character UID plus its terminating zero byte, an even length that
    // matches the header.
    const QByteArray sop = element(0x0008, 0x0016, 26, QByteArray("1.2.840.10008.5.1.4.1.1.7", 26));
    // The value 16 as two little-endian bytes.
    const QByteArray sixteen("\x10\x00", 2);
    QByteArray deep;
    for (int i = 0; i < 200000; ++i)
        deep += element(0x0008, 0x1115, 0xFFFFFFFF) + element(0xFFFE, 0xE000, 0xFFFFFFFF);
    QByteArray wellFormed;  // delimited properly, nested 20000 deep
    for (int i = 0; i < 20000; ++i)
        wellFormed += element(0x0008, 0x1115, 0xFFFFFFFF) + element(0xFFFE, 0xE000, 0xFFFFFFFF);
    for (int i = 0; i < 20000; ++i)
        wellFormed += element(0xFFFE, 0xE00D, 0) + element(0xFFFE, 0xE0DD, 0);
    QByteArray wide;  // many items side by side, nested only a little
    for (int i = 0; i < 5000; ++i)
        wide += element(0xFFFE, 0xE000, 0);
    // 5000 empty items of 8 bytes each give one sequence of 40000 bytes, placed after the class
    // UID element.
    wide = sop + element(0x0008, 0x1115, quint32(wide.size()), wide);

    // 140 bytes lies past the 128-byte preamble and the 4-byte DICM marker, inside the meta
    // header. The pixel cut removes 1000 of the 64×48×2 = 6144 pixel bytes. The short pixel case
    // declares 16 rows, 16 columns and 16 bits, which need 512 bytes, but gives 8.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut in the meta header", valid.left(140)},
        {"cut in the attributes", valid.left(valid.indexOf("Muster") + 3)},
        {"cut in the pixel data", valid.left(valid.size() - 1000)},
        {"element longer than the file", sop + element(0x0010, 0x0010, 0x7FFFFFF0, "Muster")},
        {"pixel data shorter than the image", sop + element(0x0028, 0x0004, 12, "MONOCHROME2 ") + element(0x0028, 0x0010, 2, sixteen)
                                                  + element(0x0028, 0x0011, 2, sixteen) + element(0x0028, 0x0100, 2, sixteen)
                                                  + element(0x7FE0, 0x0010, 8, "12345678")},
        {"sequences nested 200000 deep", sop + deep},
        {"sequences nested 20000 deep, well formed", sop + wellFormed},
        {"not DICOM at all", QByteArray("This is a text file, not an image.\n").repeated(20)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case, including the well-formed 20000-deep one, must give ToolkitError.
        EXPECT_EQ(readError(c.bytes), StationError::ToolkitError);
    }
    // Thousands of items side by side are fine: only depth is refused.
    EXPECT_EQ(readError(wide), 0);
}

TEST(DicomRead, JpegDataThatWouldHangTheLibraryIsRefusedBeforeItIsDecoded)
{
    // 922 bytes kept in the fuzz corpus: JPEG baseline pixel data whose
    // stream starts FF D8 FF 01, a marker DCMTK 3.6.7 never steps over.
    const QString seed = test::sourceFolder() + QStringLiteral("/fuzz/corpus/dicom_read_fuzzer/jpeg-tem-marker.dcm");
    // The size check makes sure the seed is the file the comment above describes.
    ASSERT_EQ(QFileInfo(seed).size(), 922);
    try {
        ToolkitImage::readDicom(seed);
        ADD_FAILURE() << "read without error";
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), StationError::ToolkitError);
        // The description names the marker, which shows the data was refused before decoding.
        EXPECT_TRUE(e.description().contains(QStringLiteral("marker FF01 before the frame header")))
            << e.description().toStdString();
    }
    // JPEG images the library decodes well still read.
    for (const char* name : {"gjpeg.dcm", "m16jpl.dcm", "m16jls.dcm"}) {
        const ToolkitImage image =
            ToolkitImage::readDicom(test::sourceFolder() + QStringLiteral("/fuzz/corpus/dicom_read_fuzzer/") + name);
        EXPECT_TRUE(image.hasPixels()) << name;
    }
}

TEST(DicomRead, MissingFileIsFileNotFound)
{
    ToolkitImageList list;
    try {
        // The failed read also adds nothing to the list, as checked after the catch.
        list.read(QStringLiteral("/nonexistent/image.dcm"));
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), StationError::FileNotFound);
    }
    EXPECT_EQ(list.count(), 0);
}

TEST(DicomRead, PixelsKeepOnlyTheirStoredBitsMovedDownAndSignExtended)
{
    // High bit 13 means bits 2 to 13 are stored. So 0x3ffc moves down to 0xFFF, and 0xc008 masks
    // to 0x0008, which becomes 2. When signed, 0x0800 has bit 11 set and extends to -2048.
    struct Case {
        const char* what;
        int highBit;
        int representation;
        const char* raw;  // four 16-bit samples, 12 bits stored
        int expected[4];
    } cases[] = {
        {"overlay bits above", 11, 0, "f123\\0fff\\1000\\0001", {0x123, 0xFFF, 0x000, 0x001}},
        {"stored bits shifted up", 13, 0, "3ffc\\0004\\c008\\0000", {0xFFF, 0x001, 0x002, 0x000}},
        {"signed", 11, 1, "0fff\\0800\\f7ff\\0001", {-1, -2048, 2047, 1}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString dump = dir.filePath("p.txt"), file = dir.filePath("p.dcm");
        // Each case starts without the previous case's file.
        QFile::remove(file);
        QFile f(dump);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The dump describes a 2×2 image with 16 bits allocated and 12 stored, plus this case's
        // high bit, representation and four hex sample words.
        f.write(QStringLiteral("(0008,0016) UI =SecondaryCaptureImageStorage\n(0008,0018) UI [1.2.3.4]\n"
                               "(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n(0028,0011) US 2\n"
                               "(0028,0100) US 16\n(0028,0101) US 12\n(0028,0102) US %1\n(0028,0103) US %2\n"
                               "(7fe0,0010) OW %3\n")
                    .arg(c.highBit)
                    .arg(c.representation)
                    .arg(QString::fromLatin1(c.raw))
                    .toLatin1());
        f.close();
        // dump2dcm turns the dump into the file; ASSERT stops the test if the tool fails.
        ASSERT_EQ(runTool("dump2dcm", {"+te", dump, file}).exitCode, 0) << c.what;
        const ToolkitImage image = ToolkitImage::readDicom(file);
        const ToolkitPixels pixels = image.pixels();
        for (int i = 0; i < 4; ++i) {
            // Signed samples are read as qint16, so sign extension shows as negative values.
            const int value = c.representation ? int(qint16(pixels.frame16()[i])) : int(pixels.frame16()[i]);
            EXPECT_EQ(value, c.expected[i]) << c.what << " sample " << i;
        }
    }
}

TEST(DicomRead, StoredWindowIsTheDisplayWindowOtherwiseTheDefaultWindow)
{
    QTemporaryDir dir;
    ToolkitImage image = sampleImage();
    image.setAttribute(0x0028, 0x1050, 1997.5);
    image.setAttribute(0x0028, 0x1051, 3996);
    image.writeDicom(dir.filePath("a.dcm"));
    // b.dcm is the same image without the stored window.
    image.removeAttribute(0x0028, 0x1050);
    image.removeAttribute(0x0028, 0x1051);
    image.writeDicom(dir.filePath("b.dcm"));

    ToolkitImageList list;
    list.read(dir.filePath("a.dcm"));
    list.read(dir.filePath("b.dcm"));
    // The first item's stored width is used unchanged.
    EXPECT_EQ(list.item(1).display().windowWidth, 3996);
    EXPECT_EQ(list.item(1).display().windowLevel, 1998);  // 1997.5 to even
    // Without stored values, the display uses defaultWindow.
    const ToolkitImage::Window automatic = list.item(2).defaultWindow();
    EXPECT_EQ(list.item(2).display().windowWidth, automatic.width);
    EXPECT_EQ(list.item(2).display().windowLevel, automatic.level);
}

TEST(DicomWrite, ReplacesTheTargetOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("image.dcm"));
    // This content must survive the failed write.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old file");
    old.close();

    // A full disk shows as the file size limit: the child reports the error number.
    EXPECT_EXIT(writeWithFileSizeLimit(target, 20000),
        testing::ExitedWithCode(StationError::DiskFull), "");
    // The target is unchanged, and no temporary file is left behind, hidden files included.
    EXPECT_EQ(fileBytes(target), "old file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"image.dcm"});

    sampleImage().writeDicom(target);
    // A complete write puts DICM right after the 128-byte preamble.
    EXPECT_TRUE(fileBytes(target).mid(128, 4) == "DICM");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"image.dcm"});
}

TEST(DicomWrite, AccessErrorsAreNumber75)
{
    QTemporaryDir dir;
    // A plain file later used as if it were a folder.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QDir().mkdir(dir.filePath(QStringLiteral("folder.dcm")));
    // A path through a plain file and a folder standing where the file should be both give error
    // 75.
    for (const QString& target : {dir.filePath("plain/image.dcm"), dir.filePath("folder.dcm")}) {
        SCOPED_TRACE(target.toStdString());
        try {
            sampleImage().writeDicom(target);
            ADD_FAILURE();
        } catch (const StationError& e) {
            EXPECT_EQ(e.number(), StationError::PathFileAccessError) << e.what();
        }
    }
    try {
        sampleImage().writeDicom(dir.filePath("missing/image.dcm"));
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), StationError::PathNotFound);
    }
    // Only checks that this syntax string makes writeDicom throw some StationError; the number
    // isn't checked.
    EXPECT_THROW(sampleImage().writeDicom(dir.filePath("x.dcm"), QStringLiteral("1.2.840.10008.1.2.4.50")), StationError);
}
