#include "rendering/ViewGeometry.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace station;

namespace {

ToolkitDisplay explicitView(double zoom, int scrollX, int scrollY, int rotation = 0, int flip = 0)
{
    ToolkitDisplay d;
    d.zoom = zoom;
    d.scrollX = scrollX;
    d.scrollY = scrollY;
    d.rotation = rotation;
    d.flip = flip;
    return d;
}

// The magnifier's orientation correction, statement by statement: mirror in
// stored coordinates first, then turn.
QPointF magnifierCorrection(QPointF p, double sizeX, double sizeY, int rotation, int flip)
{
    double px = p.x();
    double py = p.y();
    if (flip & 1)
        px = sizeX - px;
    if (flip & 2)
        py = sizeY - py;
    if (rotation == 1)
        return QPointF(py, sizeX - px);
    if (rotation == 3)
        return QPointF(sizeY - py, px);
    if (rotation == 2)
        return QPointF(sizeX - px, sizeY - py);
    return QPointF(px, py);
}

void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

}  // namespace

TEST(ViewGeometry, DisplayedPointFollowsTheMagnifierCorrectionForEveryRotationAndFlip)
{
    const QSize image(300, 200);
    for (int rotation = 0; rotation < 4; ++rotation) {
        for (int flip = 0; flip < 4; ++flip) {
            SCOPED_TRACE(testing::Message() << "rotation " << rotation << " flip " << flip);
            const ViewGeometry g(image, explicitView(1, 0, 0, rotation, flip), QSize(400, 400));
            for (QPointF p : {QPointF(10.5, 20.5), QPointF(0, 0), QPointF(300, 200), QPointF(299.5, 0.5)}) {
                expectNear(g.storedToDisplayed(p), magnifierCorrection(p, 300, 200, rotation, flip));
                expectNear(g.displayedToStored(g.storedToDisplayed(p)), p);
            }
            EXPECT_EQ(g.displayedSize(), (rotation & 1) ? QSize(200, 300) : image);
        }
    }
}

TEST(ViewGeometry, MagnifierCentredOnTheCursorShowsThePixelUnderIt)
{
    // The main panel shows the image fitted; the magnifier is the same image
    // at twice that zoom in a 250 x 250 rectangle centred on the cursor.
    const QSize image(3000, 2000);
    const QSize panel(1200, 900);
    for (int rotation = 0; rotation < 4; ++rotation) {
        for (int flip = 0; flip < 4; ++flip) {
            SCOPED_TRACE(testing::Message() << "rotation " << rotation << " flip " << flip);
            ToolkitDisplay main = explicitView(1, 0, 0, rotation, flip);
            main.fitToWindow = true;
            const ViewGeometry shown(image, main, panel);
            const QPointF cursor(700, 380);
            const QPointF pixel = shown.panelToStored(cursor);

            const double zoom = 2 * shown.zoom();
            const QPointF corrected = magnifierCorrection(pixel, 3000, 2000, rotation, flip);
            ToolkitDisplay magnifier = explicitView(zoom, 0, 0, rotation, flip);
            const ViewGeometry unscrolled(image, magnifier, QSize(250, 250));
            // Scroll X = zoom x px - 125 (kept exact here; the viewer rounds it).
            const QPointF scroll(zoom * corrected.x() - 125, zoom * corrected.y() - 125);
            const QPointF atCentre = unscrolled.storedToPanel(pixel) - scroll;
            expectNear(atCentre, QPointF(125, 125));
        }
    }
}

TEST(ViewGeometry, FitCentresTheTurnedImageAndReportsWholePixelScroll)
{
    struct Case {
        QSize image;
        int rotation;
        QSize panel;
        double zoom;
        QPointF scroll;
    };
    const Case cases[] = {
        {{3000, 2000}, 0, {1500, 1500}, 0.5, {0, -250}},
        {{3000, 2000}, 1, {1500, 1500}, 0.5, {-250, 0}},
        {{3000, 2000}, 3, {1500, 1500}, 0.5, {-250, 0}},
        {{100, 100}, 0, {301, 250}, 2.5, {-26, 0}},  // -25.5 goes to the even -26
        {{2000, 1500}, 2, {125, 94}, 0.0625, {0, 0}},  // the thumbnail size of such an image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height() << " rot " << c.rotation);
        ToolkitDisplay d;
        d.fitToWindow = true;
        d.rotation = c.rotation;
        d.zoom = 7;  // ignored while fitting
        const ViewGeometry g(c.image, d, c.panel);
        EXPECT_DOUBLE_EQ(g.zoom(), c.zoom);
        ToolkitDisplay reported;
        g.reportInEffect(reported);
        EXPECT_DOUBLE_EQ(reported.zoomInEffect, c.zoom);
        EXPECT_EQ(QPointF(reported.scrollXInEffect, reported.scrollYInEffect), g.scroll());
        EXPECT_EQ(g.imageRectInPanel().topLeft(), -g.scroll());
    }
}

TEST(ViewGeometry, ZoomFactorsAreHeldBetweenATenthAndSixteenExceptFit)
{
    const std::pair<double, double> cases[] = {
        {15.95 + 0.1, 16}, {16, 16}, {40, 16}, {0.15 - 0.1, 0.1}, {0.1, 0.1}, {0, 0.1}, {-3, 0.1}, {-1, -1}, {1.5, 1.5},
    };
    for (const auto& [requested, expected] : cases)
        EXPECT_DOUBLE_EQ(ViewGeometry::clampZoomFactor(requested), expected) << requested;
}

TEST(ViewGeometry, ScrollConventionMatchesTheViewerToolFormulas)
{
    const QSize image(2000, 1000);
    const QSize panel(800, 600);

    // Zoom step: scroll X - (zoom x SizeX - z x SizeX) / 2 keeps the image centre where it was.
    const ToolkitDisplay before = explicitView(1.0, 600, 200);
    const double z = 1.1;
    const double dw = before.zoom * image.width() - z * image.width();
    const double dh = before.zoom * image.height() - z * image.height();
    const ToolkitDisplay after = explicitView(z, int(before.scrollX - dw / 2), int(before.scrollY - dh / 2));
    EXPECT_EQ(after.scrollX, 700);  // 1.0 -> 1.1 on 2000 pixels: the scroll grows by 100
    const QPointF centre(1000, 500);
    expectNear(ViewGeometry(image, after, panel).storedToPanel(centre),
               ViewGeometry(image, before, panel).storedToPanel(centre));

    // Wheel: p = scroll + cursor; new scroll = scroll - p + p / old x new keeps the point under the cursor.
    const QPointF cursor(300, 250);
    const double zoomIn = std::pow(2.0, 1.0 / 10);
    const double px = before.scrollX + cursor.x();
    const double py = before.scrollY + cursor.y();
    const ToolkitDisplay wheeled = explicitView(zoomIn, int(before.scrollX - px + std::lround(px / 1.0 * zoomIn)),
                                                int(before.scrollY - py + std::lround(py / 1.0 * zoomIn)));
    const QPointF underCursor = ViewGeometry(image, before, panel).panelToStored(cursor);
    const QPointF moved = ViewGeometry(image, wheeled, panel).storedToPanel(underCursor);
    EXPECT_NEAR(moved.x(), cursor.x(), 0.5);
    EXPECT_NEAR(moved.y(), cursor.y(), 0.5);

    // Region clipping takes the image's left edge at -(scroll X in effect).
    EXPECT_EQ(ViewGeometry(image, before, panel).imageRectInPanel(), QRectF(-600, -200, 2000, 1000));
}

TEST(ViewGeometry, PanelRectangleBecomesTheStoredPixelsItCovers)
{
    // Turned a quarter left and zoomed by 2: a panel rectangle 40 wide and
    // 20 high covers 10 stored columns and 20 stored rows.
    const ViewGeometry g(QSize(300, 200), explicitView(2, 10, 20, 1, 0), QSize(400, 600));
    const QRectF stored = g.panelToStored(QRectF(30, 40, 40, 20));
    // Displayed (20, 30)..(40, 40) -> stored u = 300 - b, v = a.
    EXPECT_EQ(stored, QRectF(260, 20, 10, 20));
    EXPECT_EQ(g.storedToPanel(stored), QRectF(30, 40, 40, 20));
}
