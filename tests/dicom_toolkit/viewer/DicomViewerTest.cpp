#include "support/images/SyntheticImage.h"
#include "dicom_toolkit/widgets/DicomViewer.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;
using test::SyntheticImage;

namespace {

// An 8-bit image of one grey value, shown 1:1 (width 256 at level 128 keeps
// the value), explicit zoom 1 and no scroll.
ToolkitImage flatImage(int width, int height, int value)
{
    SyntheticImage pixels = SyntheticImage::bytesOf(width, height, {});
    pixels.bytes.assign(std::size_t(width) * height, quint8(value));
    ToolkitImage image;
    image.setPixels(pixels.pixels());
    ToolkitDisplay& d = image.display();
    d.windowWidth = 256;
    d.windowLevel = 128;
    d.fitToWindow = false;
    d.zoom = 1;
    d.scrollX = 0;
    d.scrollY = 0;
    return image;
}

QRgb at(const QImage& shot, int x, int y)
{
    return shot.pixel(x, y) & 0xFFFFFF;
}

QRgb grey(int v)
{
    return QRgb((v << 16) | (v << 8) | v);
}

}  // namespace

TEST(DicomViewer, HitTestFindsTheImageOfThePanelInOneTwoAndFourPanelLayouts)
{
    DicomViewer viewer;
    viewer.resize(400, 300);
    for (int i = 0; i < 5; ++i)
        viewer.addImage(flatImage(10, 10, 50));

    struct Case {
        int rows;
        int columns;
        int first;
        QPoint point;
        int expected;
    };
    const Case cases[] = {
        {1, 1, 1, {0, 0}, 1},     {1, 1, 1, {399, 299}, 1}, {1, 1, 1, {400, 10}, 0}, {1, 1, 1, {-1, 10}, 0},
        {1, 2, 1, {199, 10}, 1},  {1, 2, 1, {200, 10}, 2},  {1, 2, 4, {250, 299}, 5}, {1, 2, 5, {250, 10}, 0},
        {2, 2, 1, {10, 10}, 1},   {2, 2, 1, {390, 10}, 2},  {2, 2, 1, {10, 160}, 3}, {2, 2, 1, {390, 160}, 4},
        {2, 2, 3, {390, 160}, 0},  // panel 4 would show image 6, which does not exist
        {2, 2, 3, {10, 160}, 5},
    };
    for (const Case& c : cases) {
        viewer.setGrid(c.rows, c.columns);
        viewer.setFirstIndex(c.first);
        EXPECT_EQ(viewer.hitTest(c.point), c.expected)
            << c.rows << "x" << c.columns << " from " << c.first << " at " << c.point.x() << "," << c.point.y();
    }

    // An image with a display rectangle lies over the panels but is never hit.
    viewer.setGrid(1, 1);
    viewer.setFirstIndex(1);
    viewer.setDisplayRect(5, QRect(QPoint(0, 0), QPoint(1000, 1000)));
    EXPECT_EQ(viewer.hitTest({200, 150}), 1);
}

TEST(DicomViewer, ScreenPointMapsToTheStoredPixelThroughPanelZoomTurnAndFit)
{
    DicomViewer viewer;
    viewer.resize(400, 300);
    viewer.setGrid(1, 2);
    viewer.addImage(flatImage(200, 100, 50));
    ToolkitImage turned = flatImage(300, 200, 80);
    turned.display().rotation = 1;
    turned.display().zoom = 2;
    turned.display().scrollX = 10;
    turned.display().scrollY = 20;
    viewer.addImage(turned);

    // Panel 2 starts at x = 200: (30, 40) inside it is displayed (20, 30),
    // which a quarter turn left takes from stored (300 - 30, 20).
    EXPECT_EQ(viewer.screenToPixel({230, 40}), QPointF(270, 20));
    EXPECT_EQ(viewer.panelRect(2), QRect(200, 0, 200, 300));
    // The image's own conversion agrees, through the values in effect the viewer reported.
    EXPECT_EQ(turned.viewToPixel(QPointF(30, 40)), QPointF(270, 20));

    // Fit: 200 x 100 into a 200 x 300 panel is zoom 1, centred 100 pixels down.
    ToolkitImage first = viewer.image(1);
    first.display().fitToWindow = true;
    const ViewGeometry g = viewer.geometry(1);
    EXPECT_DOUBLE_EQ(g.zoom(), 1.0);
    EXPECT_EQ(first.display().scrollYInEffect, -100);
    EXPECT_EQ(viewer.screenToPixel({50, 150}), QPointF(50, 50));
    EXPECT_EQ(viewer.screenToPixel({50, 50}), QPointF(50, -50));  // above the image, still mapped
    EXPECT_EQ(viewer.screenToPixel({500, 50}), QPointF(-1, -1));
}

TEST(DicomViewer, PanelsShowEachImageWithItsOwnWindowAndTheSelectionFrame)
{
    DicomViewer viewer;
    viewer.resize(200, 100);
    viewer.setGrid(1, 2);
    viewer.addImage(flatImage(100, 100, 100));
    ToolkitImage inverted = flatImage(100, 100, 100);
    inverted.display().windowWidth = -256;
    viewer.addImage(inverted);
    viewer.setFrame(1, 1, 3, 0xFF4444);  // blue-green-red: a strong blue

    QImage shot = viewer.grab().toImage();
    EXPECT_EQ(at(shot, 50, 50), grey(100));
    EXPECT_EQ(at(shot, 150, 50), grey(155));
    EXPECT_EQ(at(shot, 0, 50), QRgb(0x4444FF));
    EXPECT_EQ(at(shot, 2, 50), QRgb(0x4444FF));
    EXPECT_EQ(at(shot, 3, 50), grey(100));
    EXPECT_EQ(at(shot, 101, 50), grey(155));  // no frame on the second image

    // MONOCHROME1: the highest value is the darkest.
    viewer.image(1).setAttribute(0x0028, 0x0004, QStringLiteral("MONOCHROME1"));
    viewer.redisplay();
    EXPECT_EQ(at(viewer.grab().toImage(), 50, 50), grey(155));
    viewer.image(1).setAttribute(0x0028, 0x0004, QStringLiteral("MONOCHROME2"));

    // Redraw off keeps the picture until it is switched on again.
    viewer.setRedraw(false);
    viewer.image(2).display().windowWidth = 256;
    viewer.redisplay();
    EXPECT_EQ(at(viewer.grab().toImage(), 150, 50), grey(155));
    viewer.setRedraw(true);
    EXPECT_EQ(at(viewer.grab().toImage(), 150, 50), grey(100));
}

TEST(DicomViewer, LabelsAreDrawnInPanelPixelsOrFollowTheImage)
{
    DicomViewer viewer;
    viewer.resize(300, 200);
    ToolkitImage image = flatImage(150, 100, 60);
    image.display().zoom = 2;

    ToolkitLabel box;
    box.kind = ToolkitLabel::Rectangle;
    box.left = 10;
    box.top = 10;
    box.width = 40;
    box.height = 30;
    box.foreColour = 0x00FF00;
    box.lineWidth = 2;
    ToolkitLabel ruler;
    ruler.kind = ToolkitLabel::Ruler;
    ruler.left = 100;
    ruler.top = 40;
    ruler.width = 20;
    ruler.height = 100;
    ToolkitLabel corner;
    corner.text = QStringLiteral("W: 400 L: 40");
    corner.alignment = ToolkitLabel::Right;
    ToolkitLabel onImage = box;  // stored pixels (100, 20)..(120, 30), drawn at twice the size
    onImage.left = 100;
    onImage.top = 20;
    onImage.width = 20;
    onImage.height = 10;
    onImage.foreColour = 0x0000FF;
    onImage.scalesWithImage = true;
    ToolkitLabel hidden = box;
    hidden.left = 60;
    hidden.foreColour = 0xFF0000;
    hidden.visible = false;
    image.labels() = {box, ruler, corner, onImage, hidden};
    viewer.addImage(image);

    const QImage shot = viewer.grab().toImage();
    EXPECT_EQ(at(shot, 10, 25), QRgb(0x00FF00));   // left edge of the box
    EXPECT_EQ(at(shot, 30, 25), grey(60));         // inside stays the image
    EXPECT_EQ(at(shot, 100, 90), QRgb(0xFFFFFF));  // the ruler's line
    EXPECT_EQ(at(shot, 119, 40), QRgb(0xFFFFFF));  // its first tick, full length
    EXPECT_EQ(at(shot, 200, 41), QRgb(0xFF0000));  // image-bound box: stored (100, 20) at zoom 2
    EXPECT_EQ(at(shot, 239, 50), QRgb(0xFF0000));
    EXPECT_EQ(at(shot, 70, 25), grey(60));         // the invisible label

    // The right-aligned text lies against the panel's right edge.
    int whiteLeft = 0;
    int whiteRight = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (at(shot, x, y) == QRgb(0xFFFFFF))
                ++(x < 150 ? whiteLeft : whiteRight);
        }
    }
    EXPECT_EQ(whiteLeft, 0);
    EXPECT_GT(whiteRight, 20);
}

TEST(DicomViewer, DisplayRectangleDrawsAnImageOverThePanels)
{
    DicomViewer viewer;
    viewer.resize(400, 200);
    viewer.addImage(flatImage(400, 200, 30));
    viewer.addImage(flatImage(400, 200, 220));
    viewer.setDisplayRect(2, QRect(QPoint(250, 250), QPoint(750, 750)));
    EXPECT_EQ(viewer.panelRect(2), QRect(100, 50, 200, 100));

    const QImage shot = viewer.grab().toImage();
    EXPECT_EQ(at(shot, 99, 100), grey(30));
    EXPECT_EQ(at(shot, 100, 100), grey(220));
    EXPECT_EQ(at(shot, 299, 149), grey(220));
    EXPECT_EQ(at(shot, 300, 100), grey(30));

    viewer.setDisplayRect(2, QRect());
    EXPECT_EQ(viewer.panelRect(2), QRect());  // back in the grid, beyond the single panel
}

TEST(DicomViewer, PressOnAnImageMakesItCurrentAndReportsTheViewerPoint)
{
    DicomViewer viewer;
    viewer.resize(200, 100);
    viewer.setGrid(1, 2);
    viewer.addImage(flatImage(10, 10, 1));
    viewer.addImage(flatImage(10, 10, 2));
    EXPECT_EQ(viewer.currentIndex(), 1);

    QSignalSpy pressed(&viewer, &DicomViewer::mousePressed);
    QSignalSpy clicked(&viewer, &DicomViewer::clicked);
    QTest::mousePress(&viewer, Qt::RightButton, Qt::NoModifier, QPoint(150, 20));
    QTest::mouseRelease(&viewer, Qt::RightButton, Qt::NoModifier, QPoint(150, 20));
    EXPECT_EQ(viewer.currentIndex(), 2);
    EXPECT_TRUE(viewer.currentImage().isSameImage(viewer.image(2)));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(pressed.at(0).at(2).toPoint(), QPoint(150, 20));
    EXPECT_EQ(clicked.count(), 1);

    viewer.removeImage(2);
    EXPECT_EQ(viewer.currentIndex(), 1);
}
