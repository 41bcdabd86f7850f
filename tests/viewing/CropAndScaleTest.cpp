/*
 * Tests cutting a displayed region into a new DICOM image, delivering that crop to the scan
 * folder, writing a stored rotation or flip into the pixels before sending, and computing the
 * millimetre scale ruler. Source images come from positionImage, whose pixel values encode their
 * own coordinates. Each expected pixel value therefore traces straight back to the source position
 * the crop or turn took it from. CutROI works in panel coordinates and accounts for the display's
 * scroll and rotation; deliverToInbox then writes the crop under its instance UID.
 */
#include "ToolImages.h"
#include "support/TestStation.h"
#include "viewing/ImageCrop.h"
#include "viewing/OrientationPermanent.h"
#include "viewing/ScaleRuler.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace station;
using test::pixelAt;
using test::toolImage;

namespace {

// Pixel (x, y) holds x + 100 y: every pixel tells where it came from.
ToolkitImage positionImage(int width, int height)
{
    // For example, stored pixel (21, 24) holds 2421, so a crop's corner values give its source
    // offset directly.
    ToolkitImage image = toolImage(width, height, [](int x, int y) { return x + 100 * y; });
    image.setStudyUid(QStringLiteral("1.2.3.4"));
    image.setSeriesUid(QStringLiteral("1.2.3.4.5"));
    // These shutter attributes must not reach the crop, while the 0.2 by 0.2 pixel spacing must be
    // carried over.
    image.setAttribute(0x0018, 0x1600, QStringLiteral("RECTANGULAR"));
    image.setAttribute(0x0018, 0x1602, 3);
    image.setAttribute(0x0028, 0x0030, QStringLiteral("0.2\\0.2"));
    return image;
}

// The SOP class UID and modality that CutROI writes into each crop.
Settings cropSettings()
{
    Settings s;
    s.SopClassUid = QStringLiteral("1.2.840.10008.5.1.4.1.1.1");
    s.ImageModality = QStringLiteral("CR");
    return s;
}

}  // namespace

TEST(CutROI, RectangleStartingLeftOfTheImageIsClippedToItsEdge)
{
    test::TestStation station;
    ToolkitImage source = positionImage(60, 40);
    // The image lies 10 pixels right of the panel's left edge at zoom 1.
    source.display().scrollXInEffect = -10;
    // The panel rectangle x 2..32 maps to image x -8..22 and is clipped to 0..22, so the crop is
    // 22 wide. Its y range 5..25 stays whole at 20 rows, and its first pixel is stored (0, 5).
    const auto crop = ImageCrop::CutROI(source, QRectF(2, 5, 30, 20), cropSettings(), station.context().logger);
    ASSERT_TRUE(crop.has_value());
    EXPECT_EQ(crop->width(), 22);
    EXPECT_EQ(crop->height(), 20);
    EXPECT_EQ(pixelAt(*crop, 0, 0), 0 + 100 * 5);
    EXPECT_EQ(pixelAt(*crop, 21, 19), 21 + 100 * 24);
    // Rows and Columns follow the clipped size: 20 and 22.
    EXPECT_EQ(crop->attributeInt(0x0028, 0x0010), 20);
    EXPECT_EQ(crop->attributeInt(0x0028, 0x0011), 22);
    EXPECT_TRUE(station.readFile("Logs/Error.log").isEmpty());
}

TEST(CutROI, CropIsASecondaryImageOfTheSameStudyWithoutShutters)
{
    test::TestStation station;
    ToolkitImage source = positionImage(60, 40);
    source.display().windowWidth = 900;
    source.display().windowLevel = 300;
    // The window set on the display goes into the crop's window centre (300) and width (900).
    const auto crop = ImageCrop::CutROI(source, QRectF(0, 0, 10, 10), cropSettings(), station.context().logger);
    ASSERT_TRUE(crop.has_value());
    EXPECT_EQ(crop->attribute(0x0008, 0x0008), "SECONDARY\\DERIVED");
    EXPECT_EQ(crop->attribute(0x0008, 0x0016), "1.2.840.10008.5.1.4.1.1.1");
    EXPECT_EQ(crop->attribute(0x0008, 0x0060), "CR");
    EXPECT_EQ(crop->studyUid(), "1.2.3.4");
    EXPECT_EQ(crop->seriesUid(), "1.2.3.4.5");
    EXPECT_FALSE(crop->instanceUid().isEmpty());
    // Each crop gets a fresh instance UID, while its study and series stay those of the source.
    EXPECT_NE(crop->instanceUid(), source.instanceUid());
    EXPECT_FALSE(crop->hasAttribute(0x0018, 0x1600));
    EXPECT_FALSE(crop->hasAttribute(0x0018, 0x1602));
    EXPECT_EQ(crop->attributeInt(0x0028, 0x1050), 300);
    EXPECT_EQ(crop->attributeInt(0x0028, 0x1051), 900);
    EXPECT_EQ(crop->attribute(0x0028, 0x0030), "0.2\\0.2");
    EXPECT_TRUE(crop->labels().isEmpty());

    // A source without study and series gets fresh ones.
    ToolkitImage bare = toolImage(20, 20, [](int, int) { return 1; });
    const auto fresh = ImageCrop::CutROI(bare, QRectF(0, 0, 10, 10), cropSettings(), station.context().logger);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_FALSE(fresh->studyUid().isEmpty());
    EXPECT_FALSE(fresh->seriesUid().isEmpty());
}

TEST(CutROI, QuarterTurnedSourceGivesACropThatKeepsTheTurnAsDisplayAttribute)
{
    test::TestStation station;
    ToolkitImage source = positionImage(60, 40);  // shown 40 wide, 60 high
    source.display().rotation = 1;
    // Displayed rows 0..9 are the right-most stored columns 50..59.
    const auto crop = ImageCrop::CutROI(source, QRectF(0, 0, 40, 10), cropSettings(), station.context().logger);
    ASSERT_TRUE(crop.has_value());
    EXPECT_EQ(crop->width(), 10);
    EXPECT_EQ(crop->height(), 40);
    EXPECT_EQ(pixelAt(*crop, 0, 0), 50);
    // The turn is kept as rotation attribute 1 with flip 0 and as display rotation 1, so the crop
    // still shows 40 wide.
    EXPECT_EQ(crop->attributeInt(0x0019, 0x0022), 1);
    EXPECT_EQ(crop->attributeInt(0x0019, 0x0023), 0);
    EXPECT_EQ(crop->display().rotation, 1);
    EXPECT_EQ(crop->displayedWidth(), 40);
}

TEST(CutROI, RectangleBesideTheImageGivesNoCrop)
{
    test::TestStation station;
    ToolkitImage source = positionImage(60, 40);
    // A rectangle starting at x 70 lies wholly right of the 60-pixel-wide image, and CutROI
    // returns an empty optional rather than a zero-sized image.
    EXPECT_FALSE(ImageCrop::CutROI(source, QRectF(70, 0, 20, 20), cropSettings(), station.context().logger));
}

TEST(CutROI, CropArrivesInTheInboxCompleteUnderItsUid)
{
    test::TestStation station;
    ToolkitImage source = positionImage(60, 40);
    auto crop = ImageCrop::CutROI(source, QRectF(5, 5, 20, 10), cropSettings(), station.context().logger);
    ASSERT_TRUE(crop.has_value());
    const QString scans = station.context().folders.scanFolder();
    // The file is named after the crop's instance UID plus .dcm and is the only file in the
    // folder.
    const QString path = ImageCrop::deliverToInbox(*crop, scans);
    EXPECT_EQ(path, scans + QLatin1Char('/') + crop->instanceUid() + QStringLiteral(".dcm"));
    EXPECT_EQ(QDir(scans).entryList(QDir::Files), QStringList{crop->instanceUid() + QStringLiteral(".dcm")});
    const ToolkitImage back = ToolkitImage::readDicom(path);
    EXPECT_EQ(back.width(), 20);
    // Read back from disk, the crop still starts at stored (5, 5), which holds 5 + 100 * 5.
    EXPECT_EQ(pixelAt(back, 0, 0), 5 + 500);
}

TEST(MakeOrientationPermanent, UnturnedImageIsSentAsItIs)
{
    test::TestStation station;
    ToolkitImage image = positionImage(6, 4);
    image.setAttribute(0x0019, 0x0022, 0);
    // Rotation attribute 0 and no attribute at all both mean no turn, so the same image object
    // comes back rather than a copy.
    const ToolkitImage sent = OrientationPermanent::MakeOrientationPermanent(image, station.context().logger);
    EXPECT_TRUE(sent.isSameImage(image));
    ToolkitImage without = positionImage(6, 4);
    EXPECT_TRUE(OrientationPermanent::MakeOrientationPermanent(without, station.context().logger).isSameImage(without));
}

TEST(MakeOrientationPermanent, TurnedImageIsSentAsACopyWithTurnedPixels)
{
    test::TestStation station;
    ToolkitImage image = positionImage(6, 4);
    image.setAttribute(0x0019, 0x0022, 2);
    image.setAttribute(0x0019, 0x0023, 0);
    // A half turn with no flip on a 6 by 4 image.
    const ToolkitImage sent = OrientationPermanent::MakeOrientationPermanent(image, station.context().logger);
    EXPECT_FALSE(sent.isSameImage(image));
    // The copy keeps the instance UID, so a receiver gets the same instance with its turn already
    // in the pixels.
    EXPECT_EQ(sent.instanceUid(), image.instanceUid());
    // Both turn attributes are reset to 0 in the copy so that a viewer does not apply the turn a
    // second time.
    EXPECT_EQ(sent.attributeInt(0x0019, 0x0022, -1), 0);
    EXPECT_EQ(sent.attributeInt(0x0019, 0x0023, -1), 0);
    EXPECT_EQ(sent.display().rotation, 0);
    EXPECT_EQ(pixelAt(sent, 0, 0), 5 + 300);  // the half turn brings the last pixel first
    EXPECT_EQ(pixelAt(image, 0, 0), 0);       // the stored image keeps its pixels

    ToolkitImage flipped = positionImage(6, 4);
    flipped.setAttribute(0x0019, 0x0023, 1);
    const ToolkitImage mirrored = OrientationPermanent::MakeOrientationPermanent(flipped, station.context().logger);
    // Flip 1 alone mirrors left to right, so the first pixel now comes from stored (5, 0).
    EXPECT_EQ(pixelAt(mirrored, 0, 0), 5);
}

TEST(ScaleRuler, OneHundredMillimetresAtPointOneFourThreeIsSevenHundredPixels)
{
    // 100 mm at 0.143 mm per pixel is 699.3 pixels, rounded to 700. A spacing of 0 gives 0 rather
    // than a division by zero.
    EXPECT_EQ(ScaleRuler::rulerPixels(100, 0.143), 700);
    EXPECT_EQ(ScaleRuler::rulerPixels(50, 0.1), 500);
    EXPECT_EQ(ScaleRuler::rulerPixels(50, 0), 0);
}

TEST(ScaleRuler, CustomLengthMustBeANumberFromOneTo499)
{
    const struct {
        const char* answer;
        int expected;  // 0: refused
    } cases[] = {{"250", 250}, {"1", 1}, {"499", 499}, {"0", 0}, {"500", 0}, {"abc", 0}, {"", 0}, {" 75 ", 75}};
    for (const auto& c : cases) {
        const auto length = ScaleRuler::customLength(QString::fromLatin1(c.answer));
        EXPECT_EQ(length.value_or(0), c.expected) << c.answer;
    }
}

TEST(ScaleRuler, LandscapeGetsAHorizontalRulerAtTheBottomPortraitAVerticalOneAtTheRight)
{
    // On a 3000 by 2000 image, the 700-pixel ruler is centred at left 1150 = (3000 - 700) / 2. Its
    // top sits 5 pixels above the bottom edge at 1995, and its height of -50 makes it extend
    // upwards from there. The label is centred at 1500, 110 pixels above the ruler at 1885.
    const ScaleRuler::Labels wide = ScaleRuler::labelsFor(100, 0.143, QSize(3000, 2000));
    EXPECT_EQ(wide.ruler.kind, ToolkitLabel::Ruler);
    EXPECT_DOUBLE_EQ(wide.ruler.width, 700);
    EXPECT_DOUBLE_EQ(wide.ruler.height, -50);
    EXPECT_DOUBLE_EQ(wide.ruler.left, 1150);
    EXPECT_DOUBLE_EQ(wide.ruler.top, 1995);
    EXPECT_EQ(wide.text.text, "100 mm");
    EXPECT_DOUBLE_EQ(wide.text.top, 1885);
    EXPECT_DOUBLE_EQ(wide.text.left, 1500);
    EXPECT_EQ(wide.text.textAngle, 0);
    EXPECT_EQ(wide.ruler.foreColour, ScaleRuler::LightGrey);

    // Portrait swaps the axes. The ruler stands 5 pixels in from the right edge at 1995, reaches
    // 50 pixels to the left and is centred vertically at 1150, and its label is turned 90 degrees
    // at left 1835.
    const ScaleRuler::Labels tall = ScaleRuler::labelsFor(100, 0.143, QSize(2000, 3000));
    EXPECT_DOUBLE_EQ(tall.ruler.width, -50);
    EXPECT_DOUBLE_EQ(tall.ruler.height, 700);
    EXPECT_DOUBLE_EQ(tall.ruler.left, 1995);
    EXPECT_DOUBLE_EQ(tall.ruler.top, 1150);
    EXPECT_EQ(tall.text.textAngle, 90);
    EXPECT_DOUBLE_EQ(tall.text.left, 1835);
    EXPECT_DOUBLE_EQ(tall.text.top, 1500);
}

TEST(ScaleRuler, PixelSpacingIsReadWithADecimalPoint)
{
    ToolkitImage image = toolImage(4, 4, [](int, int) { return 0; });
    // Without a pixel spacing attribute the spacing is 0; with one, the first of the two
    // backslash-separated values is used.
    EXPECT_EQ(ScaleRuler::pixelSpacing(image), 0);
    image.setAttribute(0x0028, 0x0030, QStringLiteral("0.143\\0.15"));
    EXPECT_DOUBLE_EQ(ScaleRuler::pixelSpacing(image), 0.143);
}
