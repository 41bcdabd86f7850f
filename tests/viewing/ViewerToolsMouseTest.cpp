/*
 * Drives ViewerTools with mouse presses, drags, releases, wheel notches and hovers through the
 * ToolsStation fixture and checks what each gesture and mouse tool leaves behind. Covered are
 * selection frames, panning, right-button windowing and the context menu, and look-up-table
 * toggling. Also covered: the magnifier panel, region windowing, cropping into the scan folder,
 * wheel zoom, the side marker, and events routed to a borrowed second viewer. halves gives a dark
 * left and a bright right half, so a region's window differs from the whole image's.
 */
#include "ViewerToolsStation.h"
#include "viewing/RegionRectangle.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace station;
using test::ToolsStation;

namespace {

// Dark left half (100 .. 179), bright right half (3000).
int halves(int x, int y) { return x < 100 ? 100 + (x + y) % 80 : 3000; }

}  // namespace

// The 200 x 100 image in the 400 x 300 viewer is fitted at zoom 2 and shown
// on rows 50 to 250: panel (x, y) shows stored pixel (x / 2, (y - 50) / 2).

TEST(ViewerMouse, PressOnAnImageSelectsItWithTheBlueFrameAndElsewhereChangesNothing)
{
    ToolsStation s;
    s.addStored();
    s.addStored();
    // A 1 x 2 grid: two panels side by side, split at x 200.
    s.viewer.setGrid(1, 2);
    s.tools.LoadImages2(s.strip[0], -1);
    ASSERT_EQ(s.viewer.imageCount(), 2);

    s.press(Qt::LeftButton, {50, 150});
    s.release(Qt::LeftButton, {50, 150});
    // Panel 1 gets the selection frame. Selecting panel 2 clears it and gives panel 2 a frame of
    // width 3, style 1 and colour 0xFF4444.
    EXPECT_EQ(s.viewer.frameWidth(1), ViewerTools::SelectionFrameWidth);
    s.press(Qt::LeftButton, {250, 150});
    s.release(Qt::LeftButton, {250, 150});
    EXPECT_EQ(s.viewer.frameWidth(1), 0);
    EXPECT_EQ(s.viewer.frameWidth(2), 3);
    EXPECT_EQ(s.viewer.frameStyle(2), 1);
    EXPECT_EQ(s.viewer.frameColour(2), 0xFF4444u);
    EXPECT_TRUE(s.tools.CurrentImage().isSameImage(s.shown(2)));
    EXPECT_EQ(s.tools.viewStates().SelectedIndex, 2);

    // x -5 lies outside every panel: selection and frame stay, and no button-down on an image is
    // recorded.
    s.press(Qt::LeftButton, {-5, 150});
    s.release(Qt::LeftButton, {-5, 150});
    EXPECT_TRUE(s.tools.CurrentImage().isSameImage(s.shown(2)));
    EXPECT_EQ(s.viewer.frameWidth(2), 3);
    EXPECT_FALSE(s.tools.buttonDownOnImage());
}

TEST(ViewerMouse, PanMovesTheScrollWithTheMouseAndEndsOnRelease)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    // Pan tool; loading froze the fit, so scroll starts at 0, -50.
    s.tools.MouseTool = ViewerTools::PanTool;
    const ToolkitDisplay& d = s.shown().display();
    ASSERT_FALSE(d.fitToWindow);
    ASSERT_EQ(d.scrollX, 0);
    ASSERT_EQ(d.scrollY, -50);

    s.press(Qt::LeftButton, {100, 100});
    EXPECT_EQ(s.viewer.cursor().shape(), Qt::SizeAllCursor);
    // Moving 30 right and 10 up subtracts the movement from the scroll: 0 - 30 = -30 and -50 -
    // (-10) = -40.
    s.drag(Qt::LeftButton, {130, 90});
    EXPECT_EQ(d.scrollX, -30);
    EXPECT_EQ(d.scrollY, -40);
    // Release writes the scroll into panel 1's view state and restores the arrow cursor.
    s.release(Qt::LeftButton, {130, 90});
    EXPECT_EQ(s.tools.viewStates().entry(1).scrollX, -30);
    EXPECT_EQ(s.viewer.cursor().shape(), Qt::ArrowCursor);
    s.drag(Qt::LeftButton, {0, 0});  // no gesture any more
    EXPECT_EQ(d.scrollX, -30);
}

TEST(ViewerMouse, RightDragWindowsTheImageAndOnlyARightClickShowsTheMenu)
{
    ToolsStation s;
    const QString path = s.addStored();
    {
        ToolkitImage image = ToolkitImage::readDicom(path);
        // This attribute is set before loading. Then a right drag of 10 right and 5 down changes
        // width by +40 and level by -20.
        image.setAttribute(0x0019, 0x0025, QStringLiteral("4095"));
        image.writeDicom(path);
    }
    s.tools.LoadImages2(path, -1);
    ToolkitImage image = s.shown();
    const int width = image.display().windowWidth;
    const int level = image.display().windowLevel;

    // A right press switches to fast rendering, quality 1, for the drag.
    s.press(Qt::RightButton, {200, 150});
    EXPECT_EQ(image.display().renderQuality, 1);
    s.drag(Qt::RightButton, {210, 155});
    EXPECT_EQ(image.display().windowWidth, width + 40);
    EXPECT_EQ(image.display().windowLevel, level - 20);
    EXPECT_EQ(image.labels()[11].text, ViewerLabels::windowText(width + 40, level - 20));
    s.release(Qt::RightButton, {210, 155});
    // Release restores quality 3 with 4 as the second quality, and a drag opens no menu.
    EXPECT_EQ(image.display().renderQuality, 3);
    EXPECT_EQ(image.display().renderQualitySecond, 4);
    EXPECT_EQ(s.menus, 0);

    // A press and release at one point with no move counts as a click and opens the menu once.
    s.press(Qt::RightButton, {100, 100});
    s.release(Qt::RightButton, {100, 100});
    EXPECT_EQ(s.menus, 1);
}

TEST(ViewerMouse, ShiftClickTwiceReturnsTheLookUpTableSelection)
{
    ToolsStation s;
    // Values 500 + 10x run from 500 at column 0 to 2490 at column 199.
    s.addStored([](int x, int) { return 500 + 10 * x; });
    s.tools.LoadImages2(s.strip[0], -1);
    ToolkitImage image = s.shown();
    // A shift-click selects look-up table 1.
    s.press(Qt::LeftButton, {100, 100}, Qt::ShiftModifier);
    s.release(Qt::LeftButton, {100, 100});
    EXPECT_EQ(image.display().lutSelection, 1);
    // A ctrl-click returns to 0 and sets the window width to the full range 2490 - 500 + 1 = 1991.
    s.press(Qt::LeftButton, {100, 100}, Qt::ControlModifier);
    s.release(Qt::LeftButton, {100, 100});
    EXPECT_EQ(image.display().lutSelection, 0);
    EXPECT_EQ(image.display().windowWidth, 500 + 10 * 199 - 500 + 1);
    EXPECT_FALSE(s.tools.buttonDownOnImage());
}

TEST(ViewerMouse, MagnifierShowsThePointUnderTheCursorAtTwiceTheZoomWhileTheButtonIsHeld)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    // Checks that magnifier panel 2 is centred on the cursor, about 250 wide, and shows under the
    // cursor the same stored point as the main image.
    const auto checkUnderCursor = [&](QPoint cursor) {
        const QPointF stored = s.viewer.screenToPixel(cursor);
        const QRect window = s.viewer.panelRect(2);
        // Thousandths of a 400-pixel viewer place the window to a few pixels.
        EXPECT_NEAR(window.center().x(), cursor.x(), 3);
        EXPECT_NEAR(window.width(), 250, 3);
        const QPointF magnified = s.viewer.geometry(2).panelToStored(QPointF(cursor - window.topLeft()));
        EXPECT_NEAR(magnified.x(), stored.x(), 0.25);
        EXPECT_NEAR(magnified.y(), stored.y(), 0.25);
    };

    // Middle button, whatever the tool.
    s.tools.MouseTool = ViewerTools::PanTool;
    // The middle button opens the magnifier even with the pan tool: a second image at zoom 4,
    // twice the fitted 2, with no labels.
    s.press(Qt::MiddleButton, {120, 140});
    ASSERT_EQ(s.viewer.imageCount(), 2);
    EXPECT_TRUE(s.tools.magnifying());
    EXPECT_DOUBLE_EQ(s.shown(2).display().zoom, 4.0);
    EXPECT_TRUE(s.shown(2).labels().isEmpty());
    checkUnderCursor({120, 140});
    // Dragging moves the window and its content along with the cursor.
    s.drag(Qt::MiddleButton, {260, 180});
    checkUnderCursor({260, 180});
    s.release(Qt::LeftButton, {260, 180});  // not the magnifier's button
    EXPECT_EQ(s.viewer.imageCount(), 2);
    // Only the middle button's release closes it.
    s.release(Qt::MiddleButton, {260, 180});
    EXPECT_EQ(s.viewer.imageCount(), 1);
    EXPECT_FALSE(s.tools.magnifying());

    // The magnifier tool with the left button; the image on screen keeps its own display.
    s.tools.MouseTool = ViewerTools::MagnifierTool;
    // With the magnifier tool the left button opens it, and the main image stays at zoom 2.
    s.press(Qt::LeftButton, {300, 200});
    EXPECT_EQ(s.viewer.imageCount(), 2);
    EXPECT_DOUBLE_EQ(s.shown(1).display().zoom, 2.0);
    s.release(Qt::LeftButton, {300, 200});
    EXPECT_EQ(s.viewer.imageCount(), 1);
}

TEST(ViewerMouse, RegionWindowTakesTheWindowOfTheDrawnPixelsAfterTheQuestion)
{
    ToolsStation s;
    s.addStored(halves);
    s.tools.LoadImages2(s.strip[0], -1);
    s.tools.MouseTool = ViewerTools::RegionWindowTool;
    ToolkitImage image = s.shown();
    const int labelsBefore = int(image.labels().size());

    // A 4 x 3 rectangle is a click: dropped without a question.
    const int width = image.display().windowWidth;
    s.press(Qt::LeftButton, {20, 70});
    s.drag(Qt::LeftButton, {24, 73});
    s.release(Qt::LeftButton, {24, 73});
    // No question is asked, and no rectangle label remains.
    EXPECT_TRUE(s.askedMessages.isEmpty());
    EXPECT_EQ(image.display().windowWidth, width);
    EXPECT_EQ(image.labels().size(), labelsBefore);

    // No: nothing changes.
    s.answer = false;
    // A drag from 150,240 to 10,60 is large enough to ask question 66; answering No leaves the
    // width unchanged.
    s.press(Qt::LeftButton, {150, 240});
    s.drag(Qt::LeftButton, {10, 60});
    s.release(Qt::LeftButton, {10, 60});
    EXPECT_EQ(s.askedMessages, QList<int>{66});
    EXPECT_EQ(image.display().windowWidth, width);

    // Yes, dragged up and to the left: stored pixels 5 .. 75 x 5 .. 95, all dark.
    s.answer = true;
    s.press(Qt::LeftButton, {150, 240});
    s.drag(Qt::LeftButton, {80, 150});
    // While dragging, a green rectangle label is added after the existing labels.
    EXPECT_TRUE(s.tools.regionDrawing());
    EXPECT_EQ(image.labels().size(), labelsBefore + 1);
    EXPECT_EQ(image.labels().last().foreColour, RegionRectangle::Green);
    s.drag(Qt::LeftButton, {10, 60});
    s.release(Qt::LeftButton, {10, 60});
    // The expected window is the default window of stored x 5 .. 75 and y 5 .. 95, copied as 70 x
    // 90 pixels. That part is all dark, with values 100 .. 179, so the width stays below 100.
    ToolkitImage region;
    region.copyRectangle(image, 5, 5, 70, 90);
    EXPECT_EQ(image.display().windowWidth, region.defaultWindow().width);
    EXPECT_EQ(image.display().windowLevel, region.defaultWindow().level);
    EXPECT_LT(image.display().windowWidth, 100);
    // The rectangle label is removed once the window is applied.
    EXPECT_EQ(image.labels().size(), labelsBefore);
    EXPECT_FALSE(s.tools.regionDrawing());
}

TEST(ViewerMouse, CropDeliversTheDrawnPixelsToTheInboxAndSavesTheSourceBack)
{
    ToolsStation s;
    const QString path = s.addStored();
    s.tools.LoadImages2(path, -1);
    s.tools.MouseTool = ViewerTools::CropTool;
    ToolkitImage source = s.shown();
    source.display().windowWidth = 321;

    // Panel 20,70 to 120,170 maps to stored 10 .. 60 both ways, giving a 50 x 50 crop.
    s.press(Qt::LeftButton, {20, 70});
    s.drag(Qt::LeftButton, {120, 170});
    s.release(Qt::LeftButton, {120, 170});
    EXPECT_EQ(s.askedMessages, QList<int>{66});

    const QDir scans(s.context().folders.scanFolder());
    const QStringList arrived = scans.entryList({QStringLiteral("*.dcm")}, QDir::Files);
    ASSERT_EQ(arrived.size(), 1);
    const ToolkitImage crop = ToolkitImage::readDicom(scans.filePath(arrived[0]));
    EXPECT_EQ(crop.width(), 50);
    EXPECT_EQ(crop.height(), 50);
    // The crop's first pixel is stored pixel (10, 10).
    EXPECT_EQ(test::pixelAt(crop, 0, 0), 100 + 10 + 2 * 10);
    EXPECT_EQ(crop.attribute(0x0008, 0x0008), "SECONDARY\\DERIVED");

    // Afterwards the viewer is empty and the tool is back to pan. The source's width 321 is
    // written to its own file, and the export folder stays empty.
    EXPECT_EQ(s.viewer.imageCount(), 0);
    EXPECT_EQ(s.tools.MouseTool, ViewerTools::PanTool);
    EXPECT_TRUE(QDir(s.context().folders.exportFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ToolkitImage::readDicom(path).attributeInt(0x0028, 0x1051), 321);
}

TEST(ViewerMouse, TenWheelNotchesDoubleTheZoomAndSelectThePanTool)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    int shownTool = -1;
    QObject::connect(&s.tools, &ViewerTools::mouseToolChanged, [&](int tool) { shownTool = tool; });
    const QPoint cursor(130, 120);
    // The stored point under the cursor before zooming.
    const QPointF before = s.viewer.screenToPixel(cursor);
    // Ten notches of -120 together double the zoom from 2 to 4.
    for (int notch = 0; notch < 10; ++notch)
        s.wheel(-120, cursor);
    EXPECT_NEAR(s.shown().display().zoom, 4.0, 1e-9);
    EXPECT_EQ(s.shown().labels()[9].text, "400 %");
    // Wheel zoom switches the mouse tool to pan and announces the change.
    EXPECT_EQ(s.tools.MouseTool, ViewerTools::PanTool);
    EXPECT_EQ(shownTool, ViewerTools::PanTool);
    const QPointF after = s.viewer.screenToPixel(cursor);
    // The stored point under the cursor moves by at most 1.5 pixels, so the zoom centres on the
    // cursor.
    EXPECT_NEAR(after.x(), before.x(), 1.5);
    EXPECT_NEAR(after.y(), before.y(), 1.5);
}

TEST(ViewerMouse, SideMarkerFollowsTheMouseWithoutAButton)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    // The side marker follows hovers alone, with no button down.
    s.tools.startSideMarker();
    s.hover({50, 60});
    s.hover({70, 90});
    const QList<ToolkitLabel>& labels = s.shown().labels();
    // The marker is the label tagged DRAW.
    const auto isMarker = [](const ToolkitLabel& l) { return l.tagText == "DRAW"; };
    const auto marker = std::find_if(labels.begin(), labels.end(), isMarker);
    ASSERT_NE(marker, labels.end());
    // It shows "R" in size 70 at the last hover point, and moving it never adds a second marker.
    EXPECT_EQ(marker->text, "R");
    EXPECT_EQ(marker->left, 70);
    EXPECT_EQ(marker->top, 90);
    EXPECT_EQ(marker->fontSize, 70);
    EXPECT_EQ(std::count_if(labels.begin(), labels.end(), isMarker), 1);
}

TEST(ViewerMouse, BorrowedSecondaryViewerIsWindowedByTheRightButtonAndStaysCurrent)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    DicomViewer dv2;
    dv2.resize(300, 300);
    // A separate 300 x 300 viewer holding its own copy of the same file.
    dv2.addImage(ToolkitImage::readDicom(s.strip[0]));
    // The hook lets the tools find the second viewer.
    s.tools.hooks.secondaryViewer = [&] { return &dv2; };
    ToolkitImage copy = dv2.image(1);
    const int width = copy.display().windowWidth;
    const int mainWidth = s.shown().display().windowWidth;

    // useViewer routes the mouse events below to dv2; passing nullptr afterwards returns the tools
    // to the main viewer.
    s.tools.useViewer(&dv2);
    s.tools.DoMouseDownEvent(Qt::RightButton, Qt::NoModifier, {100, 100});
    s.tools.DoMouseMoveEvent(Qt::RightButton, Qt::NoModifier, {110, 100});
    s.tools.DoMouseUpEvent(Qt::RightButton, Qt::NoModifier, {110, 100});
    s.tools.useViewer(nullptr);

    // A 10-pixel right drag raises dv2's width by 10 * WindowSensitivity and leaves the main
    // image's width alone. The copy stays the current image after switching back.
    EXPECT_EQ(copy.display().windowWidth, width + 10 * s.tools.windowDrag().WindowSensitivity);
    EXPECT_EQ(s.shown().display().windowWidth, mainWidth);
    EXPECT_TRUE(s.tools.CurrentImage().isSameImage(copy));
    EXPECT_EQ(s.tools.viewer(), &s.viewer);
}
