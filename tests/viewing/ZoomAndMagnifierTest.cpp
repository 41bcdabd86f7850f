/*
 * Tests zooming and the magnifier on display state and view geometry alone. It covers clamping a
 * zoom factor, zooming about the image middle, freezing a fitted view into explicit values, the
 * zoom label's rounding, and wheel zoom about the cursor. For the magnifier it checks the scroll
 * that puts the stored point under the cursor at the magnifier's middle for every rotation and
 * flip, and the window's placement in thousandths of the display. ViewGeometry converts between
 * stored and panel points, so each expectation is checked against the same mapping the viewer
 * would use.
 */
#include "rendering/ViewGeometry.h"
#include "viewing/ImageZoom.h"
#include "viewing/MagnifierPlacement.h"
#include "viewing/OverlaySlots.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace station;

namespace {

// Sets both the requested and the in-effect values, so ViewGeometry sees exactly the zoom and
// scroll given.
ToolkitDisplay explicitDisplay(double zoom, int scrollX, int scrollY)
{
    ToolkitDisplay d;
    d.zoom = d.zoomInEffect = zoom;
    d.scrollX = d.scrollXInEffect = scrollX;
    d.scrollY = d.scrollYInEffect = scrollY;
    return d;
}

}  // namespace

TEST(ZoomToFactor, ClampsToSixteenAndOneTenthAndLetsFitThrough)
{
    // 16.05 is cut to 16 and 0.05 is raised to 0.1. -1 passes through untouched, which the test
    // name takes as fit. Any other negative, such as -0.5, is raised to 0.1.
    EXPECT_DOUBLE_EQ(ImageZoom::clampFactor(15.95 + 0.1), 16.0);
    EXPECT_DOUBLE_EQ(ImageZoom::clampFactor(0.15 - 0.1), 0.1);
    EXPECT_DOUBLE_EQ(ImageZoom::clampFactor(-1), -1);
    EXPECT_DOUBLE_EQ(ImageZoom::clampFactor(-0.5), 0.1);
    EXPECT_DOUBLE_EQ(ImageZoom::clampFactor(2.5), 2.5);
}

TEST(ZoomToFactor, KeepsTheMiddleOfTheImageInPlace)
{
    // 1.0 to 1.1 on an image 2000 x 1000: the image grows by 200 x 100, half of it on each side.
    ToolkitDisplay d = explicitDisplay(1.0, 0, 0);
    // At 1.1 the image becomes 2200 x 1100, 200 x 100 larger. Half of that growth, 100 and 50,
    // goes into the scroll so the middle does not move.
    ImageZoom::zoomTo(d, 1.1, QSize(2000, 1000));
    EXPECT_EQ(d.scrollX, 100);
    EXPECT_EQ(d.scrollY, 50);
    EXPECT_DOUBLE_EQ(d.zoom, 1.1);

    const QSize panel(800, 600);
    ToolkitDisplay before = explicitDisplay(0.5, -37, 12);
    ToolkitDisplay after = before;
    ImageZoom::zoomTo(after, 3.0, QSize(2000, 1000));
    const QPointF middle(1000, 500);
    const QPointF was = ViewGeometry(QSize(2000, 1000), before, panel).storedToPanel(middle);
    const QPointF now = ViewGeometry(QSize(2000, 1000), after, panel).storedToPanel(middle);
    EXPECT_NEAR(now.x(), was.x(), 0.5);
    EXPECT_NEAR(now.y(), was.y(), 0.5);
}

TEST(ZoomToFactor, FreezesFitIntoTheValuesOnScreenFirst)
{
    ToolkitDisplay d;
    d.fitToWindow = true;
    // Only the in-effect values match the screen, so freezing must copy those and not the stale
    // explicit zoom 3.
    d.zoom = 3;  // stale explicit values a fitted image keeps
    d.zoomInEffect = 0.25;
    d.scrollXInEffect = -100;
    d.scrollYInEffect = -20;
    ImageZoom::freezeFit(d);
    EXPECT_FALSE(d.fitToWindow);
    EXPECT_DOUBLE_EQ(d.zoom, 0.25);
    EXPECT_EQ(d.scrollX, -100);
    EXPECT_EQ(d.scrollY, -20);
}

TEST(ZoomLabel, PercentRoundedHalvesToEven)
{
    EXPECT_EQ(OverlaySlots::zoomText(1.5), "150 %");
    // 12.5 % rounds down to 12 and 13.5 % rounds up to 14, both to the even neighbour.
    EXPECT_EQ(OverlaySlots::zoomText(0.125), "12 %");
    EXPECT_EQ(OverlaySlots::zoomText(0.135), "14 %");
    EXPECT_EQ(OverlaySlots::zoomText(16), "1600 %");
}

TEST(WheelZoom, TenNotchesDoubleAndTheFortiethReachesSixteen)
{
    ToolkitDisplay d = explicitDisplay(1.0, 0, 0);
    for (int notch = 0; notch < 10; ++notch)
        ASSERT_TRUE(ImageZoom::wheelZoom(d, -120, QPoint(0, 0)));
    EXPECT_NEAR(d.zoom, 2.0, 1e-12);
    for (int notch = 10; notch < 40; ++notch)
        ASSERT_TRUE(ImageZoom::wheelZoom(d, -120, QPoint(0, 0)));
    EXPECT_NEAR(d.zoom, 16.0, 1e-12);
    // At the 16 limit a further notch returns false and leaves the zoom unchanged.
    EXPECT_FALSE(ImageZoom::wheelZoom(d, -120, QPoint(0, 0)));
    EXPECT_NEAR(d.zoom, 16.0, 1e-12);

    ToolkitDisplay out = explicitDisplay(1.0 / 16, 0, 0);
    // At 1/16 a zoom-out notch returns false, while a zoom-in notch is still accepted.
    EXPECT_FALSE(ImageZoom::wheelZoom(out, 120, QPoint(0, 0)));
    EXPECT_TRUE(ImageZoom::wheelZoom(out, -120, QPoint(0, 0)));
}

TEST(WheelZoom, ThePointUnderTheCursorStaysUnderIt)
{
    const QSize image(3000, 2000);
    const QSize panel(900, 700);
    ToolkitDisplay d = explicitDisplay(0.3, -40, 25);
    const QPoint cursor(613, 288);
    const QPointF before = ViewGeometry(image, d, panel).panelToStored(QPointF(cursor));
    // Each notch rounds the scroll to whole panel pixels: at most half a pixel of drift per notch.
    double drift = 0;
    for (int notch = 0; notch < 7; ++notch) {
        ASSERT_TRUE(ImageZoom::wheelZoom(d, -120, cursor));
        // The allowed drift grows each notch by 1 / zoom, one panel pixel expressed in stored
        // pixels at the new zoom.
        drift += 1.0 / d.zoom;
        const QPointF now = ViewGeometry(image, d, panel).panelToStored(QPointF(cursor));
        EXPECT_NEAR(now.x(), before.x(), drift) << notch;
        EXPECT_NEAR(now.y(), before.y(), drift) << notch;
    }
    EXPECT_FALSE(d.fitToWindow);
}

TEST(Magnifier, ShowsTheStoredPointUnderTheCursorForEveryTurnAndMirror)
{
    const QSize image(300, 200);
    const QSize panel(640, 480);
    const QPoint cursor(233, 171);
    for (int rotation = 0; rotation < 4; ++rotation) {
        for (int flip = 0; flip < 4; ++flip) {
            ToolkitDisplay main = explicitDisplay(1.7, -20, 15);
            main.rotation = rotation;
            main.flip = flip;
            const QPointF stored = ViewGeometry(image, main, panel).panelToStored(QPointF(cursor));

            ToolkitDisplay magnifier = main;
            // The magnifier shows the main view's in-effect zoom enlarged by ZoomFactor, with the
            // same rotation and flip. Its scroll is then chosen so the stored point lands at its
            // middle.
            magnifier.zoom = MagnifierPlacement::ZoomFactor * main.zoomInEffect;
            const QPoint middle(MagnifierPlacement::Half, MagnifierPlacement::Half);
            const QPoint scroll = MagnifierPlacement::scrollFor(stored, image, magnifier, middle);
            magnifier.scrollX = scroll.x();
            magnifier.scrollY = scroll.y();
            const QSize window(MagnifierPlacement::Side, MagnifierPlacement::Side);
            // Panel point (125, 125) is taken as the magnifier window's middle. The tolerance is
            // half a magnified pixel in stored units.
            const QPointF shown = ViewGeometry(image, magnifier, window).panelToStored(QPointF(125, 125));
            EXPECT_NEAR(shown.x(), stored.x(), 0.5 / magnifier.zoom) << "rotation " << rotation << " flip " << flip;
            EXPECT_NEAR(shown.y(), stored.y(), 0.5 / magnifier.zoom) << "rotation " << rotation << " flip " << flip;
        }
    }
}

TEST(Magnifier, ScrollIsTwiceTheZoomTimesTheTurnedPointLessHalfTheWindow)
{
    // The correction of the stored point, case by case, on a 300 x 200 image.
    const QPointF p(40, 30);
    const struct {
        int rotation, flip;
        QPointF displayed;
    } cases[] = {{0, 0, {40, 30}},  {0, 1, {260, 30}}, {0, 2, {40, 170}}, {1, 0, {30, 260}},
                 {2, 0, {260, 170}}, {3, 0, {170, 40}}, {1, 1, {30, 40}}, {3, 3, {30, 260}}};
    for (const auto& c : cases) {
        EXPECT_EQ(MagnifierPlacement::displayedPoint(p, QSize(300, 200), c.rotation, c.flip), c.displayed)
            << c.rotation << "/" << c.flip;
        ToolkitDisplay m;
        m.zoom = 2.0;
        m.rotation = c.rotation;
        m.flip = c.flip;
        // At zoom 2 the point (40, 30) unturned gives a scroll of (80 - 125, 60 - 125) = (-45,
        // -65).
        EXPECT_EQ(MagnifierPlacement::scrollFor(p, QSize(300, 200), m, QPoint(125, 125)),
                  QPoint(int(2 * c.displayed.x()) - 125, int(2 * c.displayed.y()) - 125));
    }
}

TEST(Magnifier, WindowIsTwoHundredFiftyPixelsCentredOnTheCursorInThousandths)
{
    // The 250 px window spans 375..625 across and 275..525 down. Scaled to thousandths of an 800
    // px height, the vertical span is 343.75..656.25, which rounds to 344..656.
    EXPECT_EQ(MagnifierPlacement::displayThousandths(QPoint(500, 400), QSize(1000, 800)),
              QRect(QPoint(375, 344), QPoint(625, 656)));
    // Near the corner the window reaches past the display, so its thousandths go negative.
    EXPECT_EQ(MagnifierPlacement::displayThousandths(QPoint(50, 50), QSize(1000, 1000)),
              QRect(QPoint(-75, -75), QPoint(175, 175)));
}
