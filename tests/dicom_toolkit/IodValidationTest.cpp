#include "support/images/ToolkitTestSupport.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

struct Attribute {
    quint16 group, element;
    QString value;
};

// The attribute set image creation writes into a new image, in its order.
void setCreationAttributes(ToolkitImage& image, const QString& sopClass, const QString& modality)
{
    image.setStudyUid(NewUID());
    image.setSeriesUid(NewUID());
    image.setInstanceUid(NewUID());
    const int largest = image.largestPixelValue(), smallest = image.smallestPixelValue();
    image.setAttribute(0x0028, 0x1050, (largest - smallest) / 2.0 + 0);
    image.setAttribute(0x0028, 0x1051, std::abs(largest - smallest) + 0 + 1);
    image.setAttribute(0x0019, 0x0020, 0 / 10.0);
    image.setAttribute(0x0019, 0x0021, 0);
    image.setAttribute(0x0019, 0x0022, 0);
    image.setAttribute(0x0019, 0x0023, 0);
    image.setAttribute(0x0010, 0x0010, QStringLiteral("Muster^Hans"));
    image.setAttribute(0x0010, 0x0020, QStringLiteral("4711"));
    image.setAttribute(0x0010, 0x0030, QStringLiteral("19700101"));
    image.setAttribute(0x0010, 0x0040, QStringLiteral("M"));
    image.setAttribute(0x0008, 0x0050, QStringLiteral("A123"));
    image.setAttribute(0x0018, 0x0015, QStringLiteral("CHEST"));
    image.setAttribute(0x0008, 0x1030, QStringLiteral("Thorax"));
    image.setAttribute(0x0008, 0x0016, sopClass);
    for (quint16 e : {0x0020, 0x0021, 0x0022, 0x0023})
        image.setAttribute(0x0008, e, QStringLiteral("20240115"));
    for (quint16 e : {0x0030, 0x0031, 0x0032, 0x0033})
        image.setAttribute(0x0008, e, QStringLiteral("101500"));
    image.setAttribute(0x0008, 0x0060, modality);
    image.setAttribute(0x0008, 0x0080, QStringLiteral("Praxis am Markt"));
    for (const auto& [g, e] : {std::pair{0x0010, 0x1020}, {0x0010, 0x1030}, {0x0010, 0x2180}, {0x0010, 0x21B0}, {0x0018, 0x1000}})
        image.setAttribute(quint16(g), quint16(e), QString());
    image.setAttribute(0x0018, 0x1020, QStringLiteral("Corvana-Scan 1.0.0"));
    image.setAttribute(0x0020, 0x0011, 1);
    image.setAttribute(0x0020, 0x0012, 1);
    image.setAttribute(0x0020, 0x0013, 1);
}

}  // namespace

TEST(IodValidation, CrDxScAndMgImagesPassDciodvfy)
{
    QTemporaryDir dir;
    const Samples detector = patternSamples(96, 80, 1, 16383);
    ASSERT_TRUE(writeTiff(dir.filePath("detector.tif"), detector, {16, false, false, 5, 254}));
    const Samples scan = patternSamples(90, 70, 3, 255);
    ASSERT_TRUE(writeBmp(dir.filePath("scan.bmp"), scan));

    // Beyond the creation set every image needs these (type 2: present, may be empty).
    const std::vector<Attribute> common = {
        {0x0008, 0x0090, ""},  // Referring Physician's Name
        {0x0020, 0x0010, ""},  // Study ID
        {0x0008, 0x0070, ""},  // Manufacturer
        {0x0020, 0x0020, ""},  // Patient Orientation
    };
    // The projection images of a digital detector need more, with values.
    const std::vector<Attribute> projection = {
        {0x0008, 0x0068, "FOR PRESENTATION"},   // Presentation Intent Type
        {0x0008, 0x0008, "ORIGINAL\\PRIMARY"},  // Image Type
        {0x0028, 0x1040, "LIN"},                // Pixel Intensity Relationship
        {0x0028, 0x1041, "1"},                  // Pixel Intensity Relationship Sign
        {0x0028, 0x1052, "0"},                  // Rescale Intercept
        {0x0028, 0x1053, "1"},                  // Rescale Slope
        {0x0028, 0x1054, "US"},                 // Rescale Type
        {0x2050, 0x0020, "IDENTITY"},           // Presentation LUT Shape
        {0x0028, 0x2110, "00"},                 // Lossy Image Compression
        {0x0028, 0x0301, "NO"},                 // Burned In Annotation
        {0x0018, 0x7004, ""},                   // Detector Type
        {0x0018, 0x1164, "0.1\\0.1"},           // Imager Pixel Spacing (the picture's resolution)
        {0x0040, 0x0555, ""},                   // Acquisition Context Sequence
        {0x0020, 0x0020, "L\\F"},               // Patient Orientation, now type 1
    };
    auto join = [](std::vector<Attribute> a, const std::vector<Attribute>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Mammography: the view selection of image creation (view 0), then what
    // the IOD adds. Laterality (0020,0060) must not accompany Image Laterality.
    const std::vector<Attribute> mammography = join(projection, {
        {0x0018, 0x5101, "LCC"},           // View Position (creation)
        {0x0020, 0x0062, "L"},             // Image Laterality (creation)
        {0x0018, 0x1508, "MAMMOGRAPHIC"},  // Positioner Type
        {0x0040, 0x0318, "BREAST"},        // Organ Exposed
    });
    struct Code {
        quint16 group, element;
        const char *value, *scheme, *meaning;
    };
    const Code thorax{0x0008, 0x2218, "51185008", "SCT", "Thorax"};  // Anatomic Region Sequence
    const Code breast{0x0008, 0x2218, "76752008", "SCT", "Breast"};
    const Code craniocaudal{0x0054, 0x0220, "399162004", "SCT", "cranio-caudal"};  // View Code Sequence

    const struct {
        const char* sopClass;
        const char* modality;
        const char* picture;
        std::vector<Attribute> extra;
        std::vector<Code> codes;  // one item each
    } cases[] = {
        {"1.2.840.10008.5.1.4.1.1.1", "CR", "detector.tif", join(common, {{0x0018, 0x5101, ""}}), {}},  // View Position
        {"1.2.840.10008.5.1.4.1.1.1.1", "DX", "detector.tif", join(common, join(projection, {{0x0020, 0x0062, "U"}})), {thorax}},
        {"1.2.840.10008.5.1.4.1.1.7", "OT", "scan.bmp", join(common, {{0x0008, 0x0064, "DI"}}), {}},  // Conversion Type
        {"1.2.840.10008.5.1.4.1.1.1.2", "MG", "detector.tif", join(common, mammography), {breast, craniocaudal}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modality);
        ToolkitImage image;
        image.importPicture(dir.filePath(QString::fromLatin1(c.picture)));
        setCreationAttributes(image, QString::fromLatin1(c.sopClass), QString::fromLatin1(c.modality));
        for (const Attribute& a : c.extra)
            image.setAttribute(a.group, a.element, a.value);
        for (const Code& code : c.codes) {
            image.setItemAttribute(code.group, code.element, 1, 0x0008, 0x0100, QString::fromLatin1(code.value));
            image.setItemAttribute(code.group, code.element, 1, 0x0008, 0x0102, QString::fromLatin1(code.scheme));
            image.setItemAttribute(code.group, code.element, 1, 0x0008, 0x0104, QString::fromLatin1(code.meaning));
            if (code.element == 0x0220)  // View Modifier Code Sequence, present and empty
                image.setItemAttribute(code.group, code.element, 1, 0x0054, 0x0222, QString());
        }
        const QString file = dir.filePath(QStringLiteral("%1.dcm").arg(c.modality));
        image.writeDicom(file);
        const ToolRun run = runTool(QStringLiteral("dciodvfy"), {file});
        ASSERT_GE(run.exitCode, 0) << "dciodvfy did not run";
        QStringList errors;
        for (const QString& line : run.output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Error")))
                errors << line;
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }
}
