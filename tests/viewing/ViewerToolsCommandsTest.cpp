/*
 * Drives ViewerTools commands through the ToolsStation fixture and checks the display state,
 * labels, view states and files they leave behind. Covered are loading stored images into one or
 * more panels, zoom, rotation, flip, invert, reset and clear. Also covered: saving an edited image
 * over its stored file when the strip moves on or at exit, burning a ruler into a copy delivered
 * to the scan folder, and the WLForm panel. Most tests load a 200 x 100 image into a 400 x 300
 * viewer, fitted at zoom 2. View state entries are keyed by panel number from 1.
 */
#include "ViewerToolsStation.h"
#include "core/IniFile.h"
#include "viewing/widgets/WLForm.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace station;
using test::ToolsStation;

TEST(LoadImages2, OnePanelShowsTheImageFittedAndFrozenWithItsStoredViewState)
{
    ToolsStation s;
    const QString path = s.addStored();
    {
        // Writes view attributes into the stored file so LoadImages2 must read them. (0019,0021)
        // arrives as edgeLength 5, (0019,0023) as flip 1, and (0018,1405) as the "EXI: 812" status
        // text.
        ToolkitImage image = ToolkitImage::readDicom(path);
        image.setAttribute(0x0019, 0x0021, 5);
        image.setAttribute(0x0019, 0x0023, 1);
        image.setAttribute(0x0019, 0x0025, QStringLiteral("16383"));
        image.setAttribute(0x0018, 0x1405, QStringLiteral("812"));
        image.writeDicom(path);
    }
    QMap<int, QString> status;
    // Captures the exposure index text the tools emit while loading.
    QObject::connect(&s.tools, &ViewerTools::exposureIndexShown, [&](const QString& text) { status[3] = text; });
    s.tools.LoadImages2(path, -1);
    ASSERT_EQ(s.viewer.imageCount(), 1);
    const ToolkitImage image = s.shown();
    // Fitting 200 x 100 into 400 x 300 gives zoom min(2, 3) = 2, with 50 spare rows above. The fit
    // is then frozen: fitToWindow goes off while zoom and scroll keep those values.
    EXPECT_FALSE(image.display().fitToWindow);
    EXPECT_DOUBLE_EQ(image.display().zoom, 2.0);
    EXPECT_EQ(image.display().scrollY, -50);
    EXPECT_EQ(image.display().flip, 1);
    EXPECT_EQ(image.display().edgeLength, 5);
    // Index 9 is the zoom slot.
    EXPECT_EQ(image.labels()[9].text, "200 %");
    EXPECT_EQ(status.value(3), "EXI: 812");
    // Panel 1's view state records the frozen zoom.
    ASSERT_TRUE(s.tools.viewStates().contains(1));
    EXPECT_DOUBLE_EQ(s.tools.viewStates().entry(1).zoom, 2.0);
}

TEST(LoadImages2, FourPanelsShowTheStripFromTheRequestedEntryAndBlankPanelsAfterItsEnd)
{
    ToolsStation s;
    for (int i = 0; i < 6; ++i)
        s.addStored();
    s.viewer.setGrid(2, 2);
    // In a 2 x 2 grid the strip from entry 0 fills all four panels, each with its own view state.
    s.tools.LoadImages2(s.strip[0], -1);
    ASSERT_EQ(s.viewer.imageCount(), 4);
    EXPECT_EQ(s.tools.viewStates().count(), 4);

    // The newest entry lies beyond the four shown: the panels move on to it.
    s.tools.LoadImages2(s.strip[5], -1);
    ASSERT_EQ(s.viewer.imageCount(), 4);
    // FirstStripIndex counts from 1, so strip[5] is 6. It takes panel 1, and since the strip ends
    // there, panels 2 to 4 get images without pixels that carry the blank label set.
    EXPECT_EQ(s.tools.FirstStripIndex, 6);
    EXPECT_EQ(s.shown(1).instanceUid() + ".dcm", QFileInfo(s.strip[5]).fileName());
    for (int i = 2; i <= 4; ++i) {
        EXPECT_FALSE(s.shown(i).hasPixels());
        EXPECT_EQ(s.shown(i).labels().size(), ViewerLabels::BlankLabelCount);
    }
    EXPECT_EQ(s.viewer.firstIndex(), 1);
}

TEST(ViewCommands, ZoomToAFactorClampsLabelsAndFits)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    ToolkitImage image = s.shown();
    // A click selects the image; the zoom commands act on the selection.
    s.press(Qt::LeftButton, {100, 100});
    s.release(Qt::LeftButton, {100, 100});

    // At zoom 2 the 400-wide image sits at scrollX 0 with its middle at x 200. At 1.5 it is 300
    // wide, and scrollX -50 keeps that middle at 200.
    s.tools.zoomTo(1.5);
    EXPECT_DOUBLE_EQ(image.display().zoom, 1.5);
    EXPECT_EQ(image.display().scrollX, -50);  // the image's middle stays where it was
    EXPECT_EQ(image.labels()[9].text, "150 %");
    EXPECT_DOUBLE_EQ(s.tools.viewStates().entry(1).zoom, 1.5);

    // zoomIn from 15.95 is clamped to 16, and zoomOut from 0.15 is clamped to 0.1.
    s.tools.zoomTo(15.95);
    s.tools.zoomIn();
    EXPECT_DOUBLE_EQ(image.display().zoom, 16.0);
    s.tools.zoomTo(0.15);
    s.tools.zoomOut();
    EXPECT_DOUBLE_EQ(image.display().zoom, 0.1);
    // A negative factor fits the image again, and the fit is frozen at zoom 2 as on loading.
    s.tools.zoomTo(-1);
    EXPECT_FALSE(image.display().fitToWindow);
    EXPECT_DOUBLE_EQ(image.display().zoom, 2.0);
    EXPECT_EQ(image.labels()[9].text, "200 %");
}

TEST(ViewCommands, RotateFlipAndInvertComeBackAfterAFullCycle)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    ToolkitImage image = s.shown();
    s.tools.rotateLeft();
    EXPECT_EQ(image.display().rotation, 1);
    EXPECT_DOUBLE_EQ(image.display().zoom, 1.5);  // 100 x 200 turned, fitted into 400 x 300
    // Four left turns return to 0, so rotation counts quarter turns modulo 4. A right turn from 0
    // gives 3.
    for (int i = 0; i < 3; ++i)
        s.tools.rotateLeft();
    EXPECT_EQ(image.display().rotation, 0);
    s.tools.rotateRight();
    EXPECT_EQ(image.display().rotation, 3);
    s.tools.rotateLeft();

    // Flip acts as two bits: horizontal 1, vertical 2, both 3. Toggling each again returns to 0.
    s.tools.flipHorizontal();
    EXPECT_EQ(image.display().flip, 1);
    s.tools.flipVertical();
    EXPECT_EQ(image.display().flip, 3);
    EXPECT_EQ(s.tools.viewStates().entry(1).flip, 3);
    s.tools.flipHorizontal();
    s.tools.flipVertical();
    EXPECT_EQ(image.display().flip, 0);

    const int width = image.display().windowWidth;
    // Invert negates the window width. The view state and the window label at index 11 take the
    // same sign.
    s.tools.invert();
    EXPECT_EQ(image.display().windowWidth, -width);
    EXPECT_EQ(s.tools.viewStates().entry(1).width, -width);
    EXPECT_TRUE(image.labels()[11].text.startsWith(QStringLiteral("W: -")));
    s.tools.invert();
    EXPECT_EQ(image.display().windowWidth, width);
}

TEST(ViewCommands, ResetReturnsToTheStoredStateAndTheAutomaticWindow)
{
    ToolsStation s;
    const QString path = s.addStored();
    {
        ToolkitImage image = ToolkitImage::readDicom(path);
        // (0019,0022) stores rotation 1.
        image.setAttribute(0x0019, 0x0022, 1);
        image.setAttribute(0x0019, 0x0023, QString());  // present but empty: left as it is
        image.writeDicom(path);
    }
    s.tools.LoadImages2(path, -1);
    ToolkitImage image = s.shown();
    s.tools.reset();  // nothing selected yet: nothing happens
    EXPECT_EQ(image.display().rotation, 1);

    s.press(Qt::LeftButton, {200, 150});
    s.release(Qt::LeftButton, {200, 150});
    // Reset must undo these changes: rotation back to the stored 1, edge length to 0, window to
    // the image's default, fit on. Flip stays at 2 because the stored flip attribute is empty.
    image.display().rotation = 3;
    image.display().flip = 2;
    image.display().edgeLength = 9;
    image.display().windowWidth = 3;
    s.tools.reset();
    EXPECT_EQ(image.display().rotation, 1);
    EXPECT_EQ(image.display().flip, 2);
    EXPECT_EQ(image.display().edgeLength, 0);
    EXPECT_EQ(image.display().windowWidth, image.defaultWindow().width);
    EXPECT_TRUE(image.display().fitToWindow);
}

TEST(ViewCommands, ClearViewerForgetsTheImagesAndTheViewStates)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    s.press(Qt::LeftButton, {200, 150});
    s.release(Qt::LeftButton, {200, 150});
    s.tools.clearViewer();
    EXPECT_EQ(s.viewer.imageCount(), 0);
    // Clearing drops the selection, the view states and the current image as well as the panels.
    EXPECT_FALSE(s.tools.hasSelectedImage());
    EXPECT_EQ(s.tools.viewStates().count(), 0);
    EXPECT_FALSE(s.tools.CurrentImage().hasPixels());
}

TEST(StripImages, SwitchingThumbnailsSavesTheEditedImageOverItsStoredFile)
{
    ToolsStation s;
    s.addStored();
    s.addStored();
    QList<int> frames;
    // Records every strip entry index the tools report as shown.
    QObject::connect(&s.tools, &ViewerTools::stripEntryShown, [&](int index) { frames << index; });
    // A left press on thumbnail 1 shows entry 1 in the single panel.
    s.tools.ImgPrev_MouseDown(1, Qt::LeftButton);
    ASSERT_EQ(s.viewer.imageCount(), 1);
    ToolkitImage first = s.shown();
    first.display().windowWidth = 777;
    first.display().rotation = 2;

    s.tools.ImgPrev_MouseDown(1, Qt::LeftButton);  // already shown: nothing happens
    EXPECT_TRUE(s.shown().isSameImage(first));

    s.tools.ImgPrev_MouseDown(2, Qt::LeftButton);
    // Entry 1 is reported for both clicks, though the second keeps the shown image.
    EXPECT_EQ(frames, (QList<int>{1, 1, 2}));
    EXPECT_EQ(s.shown().instanceUid() + ".dcm", QFileInfo(s.strip[1]).fileName());
    EXPECT_TRUE(s.tools.CurrentImage().isSameImage(s.shown()));
    // Leaving entry 1 wrote its edits into strip[0]: width 777 at (0028,1051) and rotation 2 at
    // (0019,0022). A JPEG named by the instance UID lands in the image store, and nothing goes to
    // the export folder.
    const ToolkitImage stored = ToolkitImage::readDicom(s.strip[0]);
    EXPECT_EQ(stored.attributeInt(0x0028, 0x1051), 777);
    EXPECT_EQ(stored.attributeInt(0x0019, 0x0022), 2);
    EXPECT_TRUE(QFile::exists(s.context().settings.ImageStore + first.instanceUid() + ".jpg"));
    EXPECT_TRUE(QDir(s.context().folders.exportFolder()).entryList(QDir::Files).isEmpty());
}

TEST(StripImages, ExitSavesTheShownImageAndEmptyViewerSavesNothing)
{
    ToolsStation s;
    // With nothing loaded, both save calls return empty results.
    EXPECT_TRUE(s.tools.SaveCurrentImage(s.context().folders.exportFolder()).isEmpty());
    EXPECT_TRUE(s.tools.saveShownImage().source.isEmpty());
    s.addStored();
    s.tools.LoadImages2(s.strip[0], 0);
    s.shown().display().windowWidth = 4321;
    // Exit saving writes the edited width into the file and empties the viewer.
    s.tools.saveShownImageAtExit();
    EXPECT_EQ(s.viewer.imageCount(), 0);
    EXPECT_EQ(ToolkitImage::readDicom(s.strip[0]).attributeInt(0x0028, 0x1051), 4321);
}

TEST(ScaleCopy, RulerIsBurntIntoACopyThatGoesToTheInbox)
{
    ToolsStation s;
    s.addStored();  // 200 x 100 at 0.5 mm: 50 mm are 100 pixels
    s.tools.LoadImages2(s.strip[0], -1);
    const ToolkitImage source = s.shown();
    // The copy keeps the size and patient ID. It gets a new instance UID and a MONOCHROME2
    // interpretation, and it lacks (0028,1050) and the rotation attribute (0019,0022).
    s.tools.CreateImageWithScale(50);
    const QDir scans(s.context().folders.scanFolder());
    const QStringList arrived = scans.entryList({QStringLiteral("*.dcm")}, QDir::Files);
    ASSERT_EQ(arrived.size(), 1);
    const ToolkitImage copy = ToolkitImage::readDicom(scans.filePath(arrived[0]));
    EXPECT_NE(copy.instanceUid(), source.instanceUid());
    EXPECT_EQ(copy.width(), 200);
    EXPECT_EQ(copy.height(), 100);
    EXPECT_EQ(copy.attribute(0x0028, 0x0004), "MONOCHROME2");
    EXPECT_FALSE(copy.hasAttribute(0x0028, 0x1050));
    EXPECT_FALSE(copy.hasAttribute(0x0019, 0x0022));
    EXPECT_EQ(copy.patientId(), source.patientId());
    // The horizontal ruler lies along row 95 from column 50 to 150; the corner is untouched.
    EXPECT_NE(test::pixelAt(copy, 100, 95), test::pixelAt(source, 100, 95));
    EXPECT_EQ(test::pixelAt(copy, 5, 5), test::pixelAt(source, 5, 5));
    EXPECT_EQ(test::pixelAt(copy, 5, 95), test::pixelAt(source, 5, 95));
}

TEST(ScaleCopy, CustomLengthOutsideOneTo499DoesNothing)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    // Lengths 0 and 500 lie outside 1 .. 499 and "x" is no number; none of them delivers a copy.
    for (const char* answer : {"0", "500", "x"}) {
        // The hook stands in for the question and returns a fixed answer. The lambda captures
        // answer by reference and runs inside createImageWithCustomScale, before the loop moves
        // on.
        s.tools.hooks.askScaleLength = [&] { return std::optional<QString>(QString::fromLatin1(answer)); };
        s.tools.createImageWithCustomScale();
    }
    EXPECT_TRUE(QDir(s.context().folders.scanFolder()).entryList(QDir::Files).isEmpty());
    // 20 lies in range, so exactly one copy arrives.
    s.tools.hooks.askScaleLength = [] { return std::optional<QString>(QStringLiteral("20")); };
    s.tools.createImageWithCustomScale();
    EXPECT_EQ(QDir(s.context().folders.scanFolder()).entryList(QDir::Files).size(), 1);
}

TEST(WLFormPanel, HeldTopRightButtonRaisesWidthAndLevelByTenEachRepetitionUntilReleased)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    ToolkitImage image = s.shown();
    const int width = image.display().windowWidth;
    const int level = image.display().windowLevel;
    WLForm form(s.context(), s.tools, nullptr, &s.viewer, nullptr);
    form.open(WLForm::WindowMode, QStringLiteral("Width/Level"));
    EXPECT_EQ(form.windowTitle(), "Width/Level");
    EXPECT_NEAR(form.windowOpacity(), 150.0 / 255.0, 0.01);

    QPushButton* topRight = form.cmdTouchSetWL[2];
    // While the button is held the image renders at quality 1. QTRY waits up to 3 s for at least
    // three repetitions.
    QTest::mousePress(topRight, Qt::LeftButton);
    EXPECT_EQ(image.display().renderQuality, 1);  // fast while held
    QTRY_VERIFY_WITH_TIMEOUT(image.display().windowWidth >= width + 30, 3000);
    QTest::mouseRelease(topRight, Qt::LeftButton);
    // The steps are counted from the width. The level must have risen by the same number of tens,
    // so both move together on each repetition.
    const int steps = (image.display().windowWidth - width) / 10;
    EXPECT_EQ(image.display().windowWidth, width + 10 * steps);
    EXPECT_EQ(image.display().windowLevel, level + 10 * steps);
    // Release restores quality 3.
    EXPECT_EQ(image.display().renderQuality, 3);
    const int after = image.display().windowWidth;
    // After 120 ms with the button up, the width must not change.
    QTest::qWait(120);
    EXPECT_EQ(image.display().windowWidth, after);  // released: no more steps
}

TEST(WLFormPanel, CentreButtonCentresInPanModeAndTakesTheAutomaticWindow)
{
    ToolsStation s;
    s.addStored();
    s.tools.LoadImages2(s.strip[0], -1);
    ToolkitImage image = s.shown();
    s.tools.zoomTo(1.0);
    // Scroll and window are set off centre and off the default, so the centre button has something
    // to undo.
    image.display().scrollX = 37;
    image.display().windowWidth = 5;
    WLForm form(s.context(), s.tools, nullptr, &s.viewer, nullptr);
    form.open(WLForm::PanMode, QStringLiteral("Pan"));
    // Index 4 of cmdTouchSetWL is the centre button in pan mode.
    QTest::mouseClick(form.cmdTouchSetWL[4], Qt::LeftButton);
    // 200 x 100 at zoom 1 in 400 x 300: 100 pixels free on each side, 100 above and below.
    EXPECT_EQ(image.display().scrollX, -100);
    EXPECT_EQ(image.display().scrollY, -100);
    EXPECT_EQ(image.display().windowWidth, image.defaultWindow().width);
}

TEST(WLFormPanel, PlaceIsKeptInTheIniFileInTwips)
{
    ToolsStation s;
    {
        WLForm form(s.context(), s.tools, nullptr, &s.viewer, nullptr);
        form.open(WLForm::WindowMode, QStringLiteral("W/L"));
        // The position 40, 60 in pixels is stored as 600, 900, at 15 twips per pixel.
        form.move(40, 60);
        form.close();
    }
    const IniFile ini(WLForm::iniPath(s.appFolder()));
    EXPECT_EQ(ini.read(QStringLiteral("wlform"), QStringLiteral("xpos"), QString()), "600");
    EXPECT_EQ(ini.read(QStringLiteral("wlform"), QStringLiteral("ypos"), QString()), "900");
    // A new form reads the place back and converts it to pixels.
    WLForm again(s.context(), s.tools, nullptr, &s.viewer, nullptr);
    again.open(WLForm::WindowMode, QStringLiteral("W/L"));
    EXPECT_EQ(again.pos(), QPoint(40, 60));
}
