/*
 * Exercises a ToolkitImage's display settings: the default window drawn from its pixel values, the
 * window, edge and orientation settings stored into attributes and restored from them, and JPEG
 * output that shows those settings. Each test builds its image from a plain value vector through
 * imageOf, changes display(), and then checks attributes or reads the written JPEG back with
 * readJpeg.
 */
#include "support/images/ToolkitTestSupport.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

// The values are laid out row by row and should hold width times height entries.
ToolkitImage imageOf(std::vector<quint16> values, int width, int height)
{
    ToolkitImage image;
    image.setPixels({values.data(), width, height, 1, 1, 16, 12, false});
    return image;
}

}  // namespace

TEST(DefaultWindow, CoversThePixelsWithoutTheirHalfPercentTails)
{
    // There are 1000 pixels, so half a percent is 5 at each end. The 5 zeros and the 5 values of
    // 4000 are cut, which leaves 100 to 109: width 10, level 105.
    std::vector<quint16> values;
    values.insert(values.end(), 5, 0);  // outliers below and above
    for (int i = 0; i < 990; ++i)
        values.push_back(quint16(100 + i % 10));
    values.insert(values.end(), 5, 4000);
    const ToolkitImage image = imageOf(values, 100, 10);
    EXPECT_EQ(image.smallestPixelValue(), 0);
    EXPECT_EQ(image.largestPixelValue(), 4000);
    const ToolkitImage::Window w = image.defaultWindow();
    EXPECT_EQ(w.width, 10);
    EXPECT_EQ(w.level, 105);
    // A fresh image shows the default window; a region of it gets its own.
    EXPECT_EQ(image.display().windowWidth, 10);
    // The first five pixels of the top row are all zeros, so the region's own window collapses to
    // width 1.
    EXPECT_EQ(image.copyRegion(0, 0, 5, 1).defaultWindow().width, 1);
}

TEST(DisplayState, StoredIntoAttributesAndRestoredFromThem)
{
    ToolkitImage image = imageOf(std::vector<quint16>(4, 7), 2, 2);
    ToolkitDisplay& shown = image.display();
    shown.windowWidth = -400;  // inverted
    shown.windowLevel = 120;
    shown.edgeStrength = 1.5;
    shown.edgeLength = 9;
    shown.rotation = 3;
    shown.flip = 2;
    image.storeDisplayState();
    // Only the magnitude of the width is stored, as 400, not -400.
    EXPECT_EQ(image.attribute(0x0028, 0x1051), "400");
    EXPECT_EQ(image.attribute(0x0028, 0x1050), "120");
    EXPECT_EQ(image.attribute(0x0019, 0x0020), "1.5");
    EXPECT_EQ(image.attributeInt(0x0019, 0x0022), 3);

    ToolkitImage other = imageOf(std::vector<quint16>(4, 7), 2, 2);
    other.copyAttributesFrom(image);
    // The flip of 2 copied from image is not taken over, because an empty attribute keeps the flip
    // of 1 set just before restoring.
    other.setAttribute(0x0019, 0x0023, QString());  // present but empty: left alone
    other.display().flip = 1;
    other.restoreDisplayState();
    EXPECT_EQ(other.display().edgeStrength, 1.5);
    EXPECT_EQ(other.display().edgeLength, 9);
    EXPECT_EQ(other.display().rotation, 3);
    EXPECT_EQ(other.display().flip, 1);
}

TEST(JpegPicture, ThumbnailShowsTheWindowRotationAndInversion)
{
    // Left half black (0), right half white (4095) under a full window.
    std::vector<quint16> values(200 * 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 100; x < 200; ++x)
            values[std::size_t(y) * 200 + x] = 4095;
    const struct {
        int width, rotation;
        int left, right;  // expected grey at the thumbnail's left and right edge
    } cases[] = {
        {4096, 0, 0, 255},
        {-4096, 0, 255, 0},
        {4096, 2, 255, 0},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " rotation " << c.rotation);
        ToolkitImage image = imageOf(values, 200, 150);
        image.display().windowWidth = c.width;
        // Width 4096 around level 2048 spans 0 to 4096, so 0 shows black and 4095 white. A
        // negative width swaps the two, and rotation 2 brings the white half to the left.
        image.display().windowLevel = 2048;
        image.display().rotation = c.rotation;
        // The thumbnail: longer side 125, the other in proportion.
        const double zoom = 125.0 / 200;
        const ToolkitImage preview = image.copyRegion(0, 0, 125, 94, zoom);
        const QString path = dir.filePath(QStringLiteral("thumb.jpg"));
        preview.writeJpeg(path, 100);
        const Samples jpeg = readJpeg(path);
        ASSERT_EQ(jpeg.width, 125);
        ASSERT_EQ(jpeg.height, 94);
        // Row 47 is mid-height, columns 5 and 120 lie well inside each half, and 3 grey levels
        // allow for JPEG loss.
        EXPECT_NEAR(jpeg.at(5, 47), c.left, 3);
        EXPECT_NEAR(jpeg.at(120, 47), c.right, 3);
    }
}

TEST(JpegPicture, EdgeEnhancementSteepensAStep)
{
    std::vector<quint16> values(64 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            values[std::size_t(y) * 64 + x] = x < 32 ? 1000 : 3000;
    QTemporaryDir dir;
    int nearEdge[2];
    for (int enhanced = 0; enhanced < 2; ++enhanced) {
        ToolkitImage image = imageOf(values, 64, 16);
        image.display().windowWidth = 4096;
        image.display().windowLevel = 2048;
        image.display().edgeStrength = enhanced ? 1.0 : 0.0;
        image.display().edgeLength = 7;
        image.writeJpeg(dir.filePath("e.jpg"), 100);
        const Samples jpeg = readJpeg(dir.filePath("e.jpg"));
        nearEdge[enhanced] = jpeg.at(30, 8);
        // 1000 under the 0 to 4096 window is about 1000 / 4096 * 255, roughly 62.
        EXPECT_NEAR(jpeg.at(4, 8), 62, 3);  // far from the edge nothing changes
    }
    // Column 30 lies on the dark side, two pixels from the step, and enhancement must darken it by
    // more than 20 grey levels.
    EXPECT_LT(nearEdge[1], nearEdge[0] - 20);
}
