/*
 * Tests the window/level tools without a viewer. It checks how drag sensitivity follows an image's
 * grey-value range, how a window drag changes width, level and render quality, and how the
 * full-range toggle and bodypart presets set display state. It also covers when the window label
 * slot is rewritten, how a region's pixels give a new window and are clipped to the shown image,
 * which rectangles count as clicks, and the step pattern and centring of the touch window pad.
 * Images come from toolImage, whose value function fixes each pixel.
 */
#include "ToolImages.h"
#include "support/TestStation.h"
#include "viewing/OverlaySlots.h"
#include "viewing/RegionRectangle.h"
#include "viewing/RegionWindow.h"
#include "viewing/TouchWindowPad.h"
#include "viewing/WindowDrag.h"
#include "viewing/WindowLevel.h"

#include <gtest/gtest.h>

using namespace station;
using test::toolImage;

// The table pins the rounding. 2500 gives 2 and 3500 gives 4, because 2.5 and 3.5 go to their even
// neighbour. A range just above 10000 gives a smaller sensitivity than 10000 itself, and a range
// of 0 still gives 1.
TEST(WindowDrag, SensitivityFollowsTheGreyValueRangeWithHalvesToEven)
{
    const struct {
        int range;
        int expected;
    } cases[] = {{16383, 8}, {4095, 4}, {1000, 1}, {2500, 2}, {3500, 4}, {10000, 10}, {10001, 5}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(WindowDrag::sensitivityFor(c.range), c.expected) << c.range;
}

TEST(WindowDrag, DetectorRangeAttributeWinsOverTheLargestPixel)
{
    // The attribute 0019,0025 is absent at first, so the range falls back to the largest pixel, 7
    // * 100 = 700.
    ToolkitImage image = toolImage(8, 8, [](int x, int) { return x * 100; });  // largest 700
    EXPECT_EQ(WindowDrag::rangeOf(image), 700);
    image.setAttribute(0x0019, 0x0025, QStringLiteral("16383"));
    EXPECT_EQ(WindowDrag::rangeOf(image), 16383);
}

// A range of 4095 gives sensitivity 4, so each panel pixel moves the window by 4. 10 px right
// widens it to 1000 + 40, and 5 px down lowers the level to 500 - 20. The drag starts at low
// render quality, ends at qualities 3 and 4, and releases the image.
TEST(WindowDrag, TenRightAndFiveDownWithSensitivityFourWidensBy40AndLowersBy20)
{
    ToolkitImage image = toolImage(8, 8, [](int, int) { return 0; });
    image.setAttribute(0x0019, 0x0025, QStringLiteral("4095"));
    image.display().windowWidth = 1000;
    image.display().windowLevel = 500;

    WindowDrag drag;
    drag.begin(image, 200, 150);
    EXPECT_EQ(drag.WindowSensitivity, 4);
    EXPECT_EQ(image.display().renderQuality, 1);
    const ToolkitImage::Window w = drag.move(210, 155);
    EXPECT_EQ(w.width, 1040);
    EXPECT_EQ(w.level, 480);
    EXPECT_EQ(image.display().windowWidth, 1040);
    EXPECT_EQ(image.display().windowLevel, 480);
    drag.end();
    EXPECT_EQ(image.display().renderQuality, 3);
    EXPECT_EQ(image.display().renderQualitySecond, 4);
    EXPECT_FALSE(drag.image().has_value());
}

// The all-zero image has a range of 0, so its sensitivity is 1 and 100 px left would take width 20
// to -80. The width stops at 1 instead. Starting from -20, the same pull toward zero stops at -1,
// so the sign never flips.
TEST(WindowDrag, WidthNeverCrossesZeroAndAnInvertedWindowStaysInverted)
{
    ToolkitImage image = toolImage(4, 4, [](int, int) { return 0; });
    image.display().windowWidth = 20;
    WindowDrag drag;
    drag.begin(image, 100, 0);
    EXPECT_EQ(drag.move(0, 0).width, 1);
    drag.end();

    image.display().windowWidth = -20;
    drag.begin(image, 0, 0);
    EXPECT_EQ(drag.move(100, 0).width, -1);
}

TEST(WindowDrag, SensitivityIsKeptForTheSameImageAndRecomputedForAnother)
{
    ToolkitImage first = toolImage(4, 4, [](int, int) { return 0; });
    first.setAttribute(0x0019, 0x0025, QStringLiteral("16383"));
    ToolkitImage second = toolImage(4, 4, [](int, int) { return 0; });
    second.setAttribute(0x0019, 0x0025, QStringLiteral("2500"));
    WindowDrag drag;
    drag.begin(first, 0, 0);
    drag.end();
    // A hand-set value survives only if begin skips the recomputation for the image it already
    // holds.
    drag.WindowSensitivity = 3;  // a value only a recomputation would replace
    drag.begin(first, 0, 0);
    EXPECT_EQ(drag.WindowSensitivity, 3);
    drag.end();
    drag.begin(second, 0, 0);
    EXPECT_EQ(drag.WindowSensitivity, 2);
}

// The first toggle, from an arbitrary width 7, returns 1 and restores the automatic window. The
// second returns 0 and widens to the whole range: 4960 - 1000 + 1 = 3961.
TEST(FullRangeToggle, TogglesBetweenTheAutomaticWindowAndTheWholeRange)
{
    ToolkitImage image = toolImage(100, 10, [](int x, int) { return 1000 + x * 40; });  // 1000 .. 4960
    image.display().windowWidth = 7;
    EXPECT_EQ(WindowLevel::toggleFullRange(image), 1);
    const ToolkitImage::Window automatic = image.defaultWindow();
    EXPECT_EQ(image.display().windowWidth, automatic.width);
    EXPECT_EQ(image.display().windowLevel, automatic.level);

    EXPECT_EQ(WindowLevel::toggleFullRange(image), 0);
    EXPECT_EQ(image.display().lutSelection, 0);
    EXPECT_EQ(image.display().windowWidth, 3961);
    // The whole range [1000, 4960] is inside the window, not only its lower part.
    EXPECT_EQ(image.display().windowLevel, 2980);  // 1000 + 3961 / 2 = 2980.5, halves to even

    // With lutSelection 7 the call still returns 0, the value of the full-range branch above, even
    // though the full-range window is already set.
    image.display().lutSelection = 7;
    EXPECT_EQ(WindowLevel::toggleFullRange(image), 0);
}

// The preset's EdgeEnhancement is in tenths: 15 becomes an edge strength of 1.5. The bodypart
// lands in attribute 0019,0019.
TEST(ApplyPreset, SetsBodypartEdgeRotationAndFlipButNotTheWindow)
{
    ToolkitImage image = toolImage(4, 4, [](int, int) { return 0; });
    image.display().windowWidth = 123;
    image.display().windowLevel = 45;
    BodypartPreset preset;
    preset.Bodypart = QStringLiteral("Hand");
    preset.EdgeEnhancement = 15;
    preset.EdgeLength = 7;
    preset.Rotation = 3;
    preset.Flip = 2;
    WindowLevel::applyPreset(image, preset);
    EXPECT_EQ(image.attribute(0x0019, 0x0019), "Hand");
    EXPECT_DOUBLE_EQ(image.display().edgeStrength, 1.5);
    EXPECT_EQ(image.display().edgeLength, 7);
    EXPECT_EQ(image.display().rotation, 3);
    EXPECT_EQ(image.display().flip, 2);
    EXPECT_EQ(image.display().windowWidth, 123);
    EXPECT_EQ(image.display().windowLevel, 45);
}

// Slot twelve is labels()[11]. A set of 12 labels ends at index 10, so nothing is written. A set
// of 13 receives "W: width L: level".
TEST(WindowLabel, RewrittenOnlyWhenTheImageHasSlotTwelve)
{
    ToolkitImage image = toolImage(4, 4, [](int, int) { return 0; });
    image.display().windowWidth = 400;
    image.display().windowLevel = -40;
    image.labels() = test::labelSet(12);
    EXPECT_FALSE(OverlaySlots::rewriteWindowLabel(image));
    for (const ToolkitLabel& l : image.labels())
        EXPECT_TRUE(l.text.isEmpty());
    image.labels() = test::labelSet(13);
    EXPECT_TRUE(OverlaySlots::rewriteWindowLabel(image));
    EXPECT_EQ(image.labels()[11].text, "W: 400 L: -40");
}

// Only the dark left half is inside the region, so the result must equal the automatic window of
// an image made only of those pixels. The new window is written to the display, to Window Center
// (0028,1050) and Window Width (0028,1051), and to label slot twelve, with nothing logged as an
// error.
TEST(RegionWindow, WindowComesFromTheRegionsPixelsOnly)
{
    test::TestStation station;
    // Left half dark (values 100..139), right half bright (3000).
    ToolkitImage image = toolImage(80, 40, [](int x, int y) { return x < 40 ? 100 + (x + y) % 40 : 3000; });
    image.labels() = test::labelSet(13);
    const auto window =
        RegionWindow::ReCalculateWL(image, QRectF(0, 0, 40, 40), true, station.context().logger);
    ASSERT_TRUE(window.has_value());
    ToolkitImage left = toolImage(40, 40, [](int x, int y) { return 100 + (x + y) % 40; });
    EXPECT_EQ(window->width, left.defaultWindow().width);
    EXPECT_EQ(window->level, left.defaultWindow().level);
    EXPECT_EQ(image.display().windowWidth, window->width);
    EXPECT_EQ(image.attributeInt(0x0028, 0x1050), window->level);
    EXPECT_EQ(image.attributeInt(0x0028, 0x1051), window->width);
    EXPECT_EQ(image.labels()[11].text, OverlaySlots::windowText(window->width, window->level));
    EXPECT_TRUE(station.readFile("Logs/Error.log").isEmpty());
}

// The quarter-turned image is shown 50 wide and 100 high, so a 200 x 200 region from (10, 20)
// keeps 40 x 80. Turned back to stored pixels, that is 80 x 40.
TEST(RegionWindow, RegionIsClippedToTheImageAsDisplayedWhenTurnedAQuarter)
{
    // 100 columns, 50 rows turned a quarter: shown 50 wide and 100 high.
    ToolkitImage image = toolImage(100, 50, [](int, int) { return 0; });
    image.display().rotation = 1;
    const QRectF clipped = RegionRectangle::clipToShownImage(QRectF(10, 20, 200, 200), image);
    EXPECT_EQ(clipped, QRectF(10, 20, 40, 80));  // height limited by the turned image's 100 rows of columns
    const QRect stored = RegionRectangle::storedPixels(image, QRectF(10, 20, 200, 200));
    EXPECT_EQ(stored.size(), QSize(80, 40));

    // Scrolled and zoomed: the part left of and above the image is cut off.
    image.display().rotation = 0;
    // Zoom 2 with scroll -30, -10 puts the image's corner at panel (30, 10). The visible part of
    // the region is 70 x 30 panel pixels, and halving it gives 35 x 15 stored pixels from the
    // origin.
    image.display().zoomInEffect = 2;
    image.display().scrollXInEffect = -30;
    image.display().scrollYInEffect = -10;
    EXPECT_EQ(RegionRectangle::clipToShownImage(QRectF(0, 0, 100, 40), image), QRectF(30, 10, 70, 30));
    EXPECT_EQ(RegionRectangle::storedPixels(image, QRectF(0, 0, 100, 40)), QRect(0, 0, 35, 15));
}

// A region wholly outside the 20 x 20 image, or an image whose Photometric Interpretation is RGB,
// makes the call return false and leaves the window width at 77.
TEST(RegionWindow, ColourImagesAndRegionsBesideTheImageChangeNothing)
{
    test::TestStation station;
    ToolkitImage image = toolImage(20, 20, [](int x, int) { return x * 10; });
    image.display().windowWidth = 77;
    EXPECT_FALSE(RegionWindow::ReCalculateWL(image, QRectF(30, 30, 10, 10), true, station.context().logger));
    EXPECT_EQ(image.display().windowWidth, 77);
    image.setAttribute(0x0028, 0x0004, QStringLiteral("RGB"));
    EXPECT_FALSE(RegionWindow::ReCalculateWL(image, QRectF(0, 0, 10, 10), true, station.context().logger));
    EXPECT_EQ(image.display().windowWidth, 77);
}

// The boundary is fixed case by case. 5 x 5 still counts as a click and 6 x 5 does not. Sign and
// zero also matter: -3 x -4 and 0 x 0 are negligible, while -4 x 3 and 0 x 3 are not.
TEST(RegionRectangle, ClicksAreNegligibleAndDragsAreNot)
{
    const struct {
        double w, h;
        bool negligible;
    } cases[] = {{4, 3, true}, {4, 20, false}, {5, 5, true}, {6, 5, false}, {-3, -4, true},
                 {-4, 3, false}, {0, 0, true}, {0, 3, false}, {-6, -2, false}};
    for (const auto& c : cases)
        EXPECT_EQ(RegionRectangle::isNegligible(c.w, c.h), c.negligible) << c.w << " x " << c.h;
}

TEST(RegionRectangle, DraggedBackwardsIsNormalisedAxisByAxis)
{
    // The start point (50, 40) stays as the anchor, and follow moves only the opposite corner.
    ToolkitLabel label = RegionRectangle::newLabel(50, 40);
    EXPECT_EQ(label.kind, ToolkitLabel::Rectangle);
    EXPECT_EQ(label.foreColour, RegionRectangle::Green);
    EXPECT_EQ(label.lineWidth, 2);
    RegionRectangle::follow(label, 20, 10);
    EXPECT_EQ(RegionRectangle::normalised(label), QRectF(20, 10, 30, 30));
    RegionRectangle::follow(label, 20, 60);  // only to the left: the top stays
    EXPECT_EQ(RegionRectangle::normalised(label), QRectF(20, 40, 30, 20));
}

// The nine buttons form a 3 x 3 pad. The row sets the level step (+10, 0, -10) and the vertical
// scroll step (-10, 0, +10). The column sets the width step and the horizontal scroll step (-10,
// 0, +10). Button 4 changes nothing. In pan mode the width keeps the default of 1 that a fresh
// display carries.
TEST(TouchWindowPad, OuterButtonsStepWindowOrScrollByTheirPattern)
{
    const struct {
        int index;
        int width, level, scrollX, scrollY;
    } cases[] = {{0, -10, 10, -10, -10}, {1, 0, 10, 0, -10}, {2, 10, 10, 10, -10}, {3, -10, 0, -10, 0},
                 {4, 0, 0, 0, 0},        {5, 10, 0, 10, 0},  {6, -10, -10, -10, 10}, {7, 0, -10, 0, 10},
                 {8, 10, -10, 10, 10}};
    for (const auto& c : cases) {
        ToolkitDisplay window;
        window.windowWidth = 500;
        TouchWindowPad::applyStep(window, c.index, TouchWindowPad::WindowMode);
        EXPECT_EQ(window.windowWidth - 500, c.width) << c.index;
        EXPECT_EQ(window.windowLevel, c.level) << c.index;
        ToolkitDisplay pan;
        TouchWindowPad::applyStep(pan, c.index, TouchWindowPad::PanMode);
        EXPECT_EQ(pan.scrollX, c.scrollX) << c.index;
        EXPECT_EQ(pan.scrollY, c.scrollY) << c.index;
        EXPECT_EQ(pan.windowWidth, 1) << c.index;
    }
}

TEST(TouchWindowPad, CentreScrollCentresSmallAndLargeImages)
{
    // Smaller than the panel: a negative scroll moves it right and down.
    EXPECT_EQ(TouchWindowPad::centredScroll(QSize(800, 600), 1.0, QSize(400, 200)), QPoint(-200, -200));
    // The scroll is half of the zoomed image size minus the panel size. At zoom 1, (400 - 800) / 2
    // = -200. At zoom 2, (2000 - 800) / 2 = 600 and (1000 - 600) / 2 = 200.
    EXPECT_EQ(TouchWindowPad::centredScroll(QSize(800, 600), 2.0, QSize(1000, 500)), QPoint(600, 200));
}
