/*
 * Pins down ImageRenderer's output in two ways. Small synthetic images have expected bytes that
 * can be worked out by hand. Larger detector images are compared with a reference renderer or with
 * the renderer itself. The cases cover the order of mirroring and turning, placement under scroll
 * and zoom with black outside the image, and averaging versus interpolation at fast and fine
 * quality. They also cover edge enhancement that stops at the image border, identical rasters for
 * any thread count, the 32-bit word target, and kept samples that must follow display changes and
 * be dropped by invalidate().
 */
#include "support/images/SyntheticImage.h"
#include "rendering/ImageRenderer.h"
#include "support/reference/ReferenceRenderer.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace station;
using test::SyntheticImage;

namespace {

// Width 256 at level 128 shows 8-bit values unchanged.
ToolkitDisplay identityView(int rotation = 0, int flip = 0)
{
    ToolkitDisplay d;
    d.windowWidth = 256;
    d.windowLevel = 128;
    d.rotation = rotation;
    d.flip = flip;
    // Quality 1 for both passes is the fast setting, so the orientation cases get exact stored
    // values back.
    d.renderQuality = 1;
    d.renderQualitySecond = 1;
    return d;
}

ToolkitDisplay zoomed(ToolkitDisplay d, double zoom, int scrollX = 0, int scrollY = 0, int quality = 3)
{
    d.zoom = zoom;
    d.scrollX = scrollX;
    d.scrollY = scrollY;
    d.renderQuality = quality;
    // The second-pass quality follows the first only in fast mode; every finer setting here pairs
    // with 4.
    d.renderQualitySecond = quality == 1 ? 1 : 4;
    return d;
}

// Widens a list of ints to bytes so expected rasters can be written as plain numbers.
std::vector<quint8> bytes(std::initializer_list<int> values)
{
    return std::vector<quint8>(values.begin(), values.end());
}

}  // namespace

TEST(ImageRenderer, StoredPixelsAreMirroredFirstAndThenTurned)
{
    // 10 20 30
    // 40 50 60
    const SyntheticImage image = SyntheticImage::bytesOf(3, 2, {10, 20, 30, 40, 50, 60});
    struct Case {
        int rotation;
        int flip;
        QSize panel;
        std::vector<quint8> expected;
    };
    // For rotation 1 the panel is 2 wide and 3 high: its top row holds the stored right column 30,
    // 60 and its bottom row the left column 10, 40. With flip 1 added, the mirror runs first, so
    // the top row becomes 10, 40.
    const Case cases[] = {
        {0, 0, {3, 2}, bytes({10, 20, 30, 40, 50, 60})},
        {1, 0, {2, 3}, bytes({30, 60, 20, 50, 10, 40})},  // a quarter turn left
        {3, 0, {2, 3}, bytes({40, 10, 50, 20, 60, 30})},  // a quarter turn right
        {2, 0, {3, 2}, bytes({60, 50, 40, 30, 20, 10})},
        {0, 1, {3, 2}, bytes({30, 20, 10, 60, 50, 40})},  // left/right
        {0, 2, {3, 2}, bytes({40, 50, 60, 10, 20, 30})},  // top/bottom
        {0, 3, {3, 2}, bytes({60, 50, 40, 30, 20, 10})},
        {1, 1, {2, 3}, bytes({10, 40, 20, 50, 30, 60})},  // mirrored, then turned left
        {3, 2, {2, 3}, bytes({10, 40, 20, 50, 30, 60})},
    };
    ImageRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " flip " << c.flip);
        // Each panel matches the turned image size, so at zoom 1 with no scroll the image fills it
        // and no black appears.
        EXPECT_EQ(renderer.renderGrey(image.pixels(), identityView(c.rotation, c.flip), c.panel), c.expected);
    }
}

TEST(ImageRenderer, ScrollAndZoomPlaceTheImageAndLeaveBlackAround)
{
    const SyntheticImage image = SyntheticImage::bytesOf(2, 2, {100, 150, 200, 250});
    ImageRenderer renderer;
    // Zoom 2, scrolled by (-1, -1): the image starts at panel point (1, 1).
    const std::vector<quint8> out = renderer.renderGrey(image.pixels(), zoomed(identityView(), 2, -1, -1, 1), {6, 5});
    // Each stored pixel becomes a 2 x 2 block; the 4 x 4 image covers panel columns and rows 1 to
    // 4, leaving column 0, column 5 and row 0 black.
    const std::vector<quint8> expected = bytes({
        0, 0,   0,   0,   0,   0,  //
        0, 100, 100, 150, 150, 0,  //
        0, 100, 100, 150, 150, 0,  //
        0, 200, 200, 250, 250, 0,  //
        0, 200, 200, 250, 250, 0,  //
    });
    EXPECT_EQ(out, expected);
}

TEST(ImageRenderer, FineQualityAveragesWhenReducingAndInterpolatesWhenEnlarging)
{
    // A checkerboard of 40 and 200 reduced by half: fast picks one of the
    // two values, fine shows their mean.
    SyntheticImage board = SyntheticImage::bytesOf(8, 8, {});
    // Neighbours always differ, so every 2 x 2 block taken at half size holds two 40s and two
    // 200s, whose mean is 120.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            board.bytes.push_back((x + y) % 2 ? 200 : 40);
    ImageRenderer renderer;
    for (quint8 v : renderer.renderGrey(board.pixels(), zoomed(identityView(), 0.5, 0, 0, 1), {4, 4}))
        EXPECT_TRUE(v == 40 || v == 200);
    for (quint8 v : renderer.renderGrey(board.pixels(), zoomed(identityView(), 0.5, 0, 0, 3), {4, 4}))
        EXPECT_EQ(v, 120);

    // Two pixels 0 and 255 enlarged four times: a rising ramp between the
    // pixel centres, flat beyond them.
    const SyntheticImage pair = SyntheticImage::bytesOf(2, 1, {0, 255});
    const std::vector<quint8> ramp = renderer.renderGrey(pair.pixels(), zoomed(identityView(), 4, 0, 0, 3), {8, 1});
    // The values match panel pixel x sampling stored position (x + 0.5) / 4 - 0.5. For x = 2 that
    // is 0.125 of the way from 0 to 255, 31.9, shown as 32. Positions below 0 and above 1 hold the
    // end values.
    EXPECT_EQ(ramp, bytes({0, 0, 32, 96, 159, 223, 255, 255}));
}

TEST(ImageRenderer, ReducedImageStaysCloseToTheLibraryRendererAveragingPixels)
{
    const SyntheticImage image = SyntheticImage::detector(600, 400, 14);
    ToolkitDisplay display = zoomed(identityView(), 0.5, 0, 0, 3);
    display.windowWidth = 9000;
    display.windowLevel = 7000;
    ImageRenderer renderer;
    const std::vector<quint8> ours = renderer.renderGrey(image.pixels(), display, {300, 200});
    ReferenceRenderer reference(image.pixels());
    // At most one grey level of difference is allowed between the two reductions.
    const std::vector<quint8> theirs = reference.render(9000, 7000, 300, 200, 1);
    ASSERT_EQ(ours.size(), theirs.size());
    int worst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
    EXPECT_LE(worst, 1);
}

TEST(ImageRenderer, EdgeEnhancementSharpensEdgesOnlyInsideTheImage)
{
    // A vertical step from 100 to 150 in a 20 x 10 image, shown at zoom 1 in
    // a wider panel so that black lies to the right of it.
    SyntheticImage step = SyntheticImage::bytesOf(20, 10, {});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            step.bytes.push_back(x < 10 ? 100 : 150);
    ToolkitDisplay display = identityView();
    display.edgeStrength = 1.0;
    display.edgeLength = 3;
    ImageRenderer renderer;
    const std::vector<quint8> out = renderer.renderGrey(step.pixels(), display, {24, 10});
    // Row 5 of the 24-wide panel: the image spans columns 0 to 19, and the step lies between
    // columns 9 and 10.
    const quint8* row = out.data() + 5 * 24;
    EXPECT_EQ(row[2], 100);   // flat
    EXPECT_LT(row[9], 100);   // dark side of the edge undershoots
    EXPECT_GT(row[10], 150);  // bright side overshoots
    EXPECT_EQ(row[19], 150);  // the image's last column: no rim from the black beyond
    EXPECT_EQ(row[20], 0);    // background stays black

    display.edgeStrength = 0;
    const std::vector<quint8> plain = renderer.renderGrey(step.pixels(), display, {24, 10});
    EXPECT_EQ(plain[5 * 24 + 9], 100);
    EXPECT_EQ(plain[5 * 24 + 10], 150);
}

TEST(ImageRenderer, BandsOnSeveralThreadsGiveTheSameRasterAsOne)
{
    const SyntheticImage image = SyntheticImage::detector(700, 500, 14);
    // Rotation, flip, a fractional zoom, negative and positive scroll, fine quality and edge
    // enhancement are combined in a panel taller than wide, so a mismatch at band borders in any
    // of these paths would show.
    ToolkitDisplay display = zoomed(identityView(1, 1), 0.73, -20, 15, 3);
    display.windowWidth = 5000;
    display.windowLevel = 6000;
    display.edgeStrength = 1.5;
    display.edgeLength = 7;
    ImageRenderer single;
    single.setThreadCount(1);
    ImageRenderer several;
    several.setThreadCount(3);
    EXPECT_EQ(single.renderGrey(image.pixels(), display, {420, 530}),
              several.renderGrey(image.pixels(), display, {420, 530}));
}

TEST(ImageRenderer, WordTargetCarriesTheGreyOrColourValuesOpaque)
{
    const SyntheticImage colour = SyntheticImage::bytesOf(2, 1, {255, 0, 0, 10, 20, 30}, 3);
    std::vector<quint32> words(2 * 1);
    RenderTarget target;
    // Two 32-bit words make one row of 8 bytes. An Rgb32 word holds alpha, red, green and blue
    // from the top byte down, so 10, 20, 30 becomes 0xFF0A141E with alpha fixed at 0xFF.
    target.bits = reinterpret_cast<uchar*>(words.data());
    target.width = 2;
    target.height = 1;
    target.bytesPerLine = 8;
    target.format = RenderTarget::Rgb32;
    ImageRenderer renderer;
    renderer.render(colour.pixels(), identityView(), target);
    EXPECT_EQ(words[0], 0xFFFF0000u);
    EXPECT_EQ(words[1], 0xFF0A141Eu);

    // One sample per pixel fills red, green and blue with the same grey: 7 becomes 0xFF070707.
    const SyntheticImage grey = SyntheticImage::bytesOf(2, 1, {7, 200});
    renderer.render(grey.pixels(), identityView(), target);
    EXPECT_EQ(words[0], 0xFF070707u);
    EXPECT_EQ(words[1], 0xFFC8C8C8u);
}

TEST(ImageRenderer, KeptSamplesFollowEveryChangeButTheWindow)
{
    SyntheticImage image = SyntheticImage::detector(300, 200, 14);
    ToolkitDisplay display = zoomed(identityView(), 0.6, 10, -5, 3);
    display.windowWidth = 4000;
    display.windowLevel = 6000;
    ImageRenderer kept;
    kept.setThreadCount(2);
    auto fresh = [&] { return ImageRenderer().renderGrey(image.pixels(), display, {200, 150}); };
    // This first call fills the kept samples; each later call changes one setting and must match a
    // renderer built from nothing.
    kept.renderGrey(image.pixels(), display, {200, 150});

    display.windowWidth = -2500;  // a window drag step
    EXPECT_EQ(kept.renderGrey(image.pixels(), display, {200, 150}), fresh());
    display.scrollX = 30;  // a pan step
    EXPECT_EQ(kept.renderGrey(image.pixels(), display, {200, 150}), fresh());
    display.renderQuality = 1;  // the drag ends in fast mode
    EXPECT_EQ(kept.renderGrey(image.pixels(), display, {200, 150}), fresh());

    // Pixels changed in place under the same address are seen after invalidate().
    std::fill(image.words.begin(), image.words.end(), quint16(9000));
    // The buffer keeps its address, so invalidate() is what tells the renderer its samples must be
    // read again.
    kept.invalidate();
    EXPECT_EQ(kept.renderGrey(image.pixels(), display, {200, 150}), fresh());
}
