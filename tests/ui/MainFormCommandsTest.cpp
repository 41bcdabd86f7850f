/*
 * Exercises the main window's command routing in the standard and the touch layout. CommandStation
 * loads a window with the template database and the chosen layout, counts calls of endProcess and
 * collects router messages. Its expose step feeds one TIFF through the inbox into the viewer. The
 * tests press named buttons and menu entries, then check the viewer's display state and split, the
 * patient panel, which controls are enabled, keyboard shortcuts and the touch window panel.
 */
#include "support/images/PictureFiles.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "database/PatientRecords.h"
#include "support/TestStation.h"
#include "ui/MainForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;

namespace {
// A loaded main window in the chosen layout, optionally with one exposure in
// the strip and the viewer.
struct CommandStation {
    test::TestStation station;
    std::unique_ptr<MainForm> form;
    // Counts endProcess calls; the destructor reads it to decide whether an orderly exit is still
    // owed.
    int ended = 0;
    // Message codes the router passed to inform, collected here instead of reaching the user.
    QList<int> informed;

    explicit CommandStation(bool touch)
    {
        QFile::copy(test::builtStationFolder() + "/defaultlocal.mdb", station.path("station/defaultlocal.mdb"));
        station.context().store.setText("GUI", "TouchScreen", touch ? "1" : "0");
        form = std::make_unique<MainForm>(station.context());
        // Reports 2^40 bytes of free space, so the load sees no shortage.
        form->freeSpace = [] { return qint64(1) << 40; };
        form->endProcess = [this] { ++ended; };
        form->loadStation();
        // Replaced after loading, so the router's messages during the test end up in informed.
        form->router->inform = [this](int message) { informed << message; };
    }
    ~CommandStation()
    {
        // Runs the orderly exit only when the test has not already ended the window, so each form
        // goes through it once.
        if (!ended)
            form->ExitApplication();
    }
    void expose()
    {
        const QString inbox = station.path("station/scans/");
        test::writeTiff(inbox + "x.tif", test::patternSamples(300, 200, 1, 4000), {16, false, false, 1, 0});
        // With a 50 ms interval, the inbox is emptied and the image shown well inside the
        // five-second limits.
        form->inboxTimer.setInterval(50);
        form->inboxTimer.start();
        QTRY_VERIFY_WITH_TIMEOUT(QDir(inbox).entryList(QDir::Files).isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(form->mainViewer->imageCount(), 1, 5000);
    }
    // The image the tools act on is the one the user clicked in the viewer.
    void selectShownImage()
    {
        const QPoint centre = form->mainViewer->rect().center();
        QTest::mousePress(form->mainViewer, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(form->mainViewer, Qt::LeftButton, {}, centre);
    }
    // Presses a routed control the way the user does: a visible, enabled button or menu entry.
    void press(const QString& name)
    {
        // Buttons are looked up before actions. A failing ASSERT here returns only from press; the
        // test records the failure and goes on.
        if (auto* button = form->findChild<QAbstractButton*>(name)) {
            ASSERT_TRUE(button->isVisible()) << name.toStdString();
            ASSERT_TRUE(button->isEnabled()) << name.toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (auto* action = form->findChild<QAction*>(name)) {
            ASSERT_TRUE(action->isEnabled()) << name.toStdString();
            action->trigger();
        } else {
            FAIL() << "no control " << name.toStdString();
        }
    }
    // Display state of the viewer tools' current image, from which the tests read zoom, rotation
    // and flip.
    ToolkitDisplay shown() { return form->viewerTools->CurrentImage().display(); }
};

// One layout's object names for the same six commands, so a test can run identical steps in both
// layouts.
struct LayoutControls {
    bool touch;
    const char* rotateLeft;
    const char* zoomIn;
    const char* flipHorizontal;
    const char* reset;
    const char* crop;
    const char* exit;
};
constexpr LayoutControls Layouts[] = {
    {false, "tbImage_left", "tbImage_zoomin", "tbImage_fliph", "tbImage_reset", "tbImage_roi", "tbGeneral_exit"},
    {true, "cmdTouchRCCW", "cmdTouchZoomIn", "cmdTouchFlipHori", "cmdTouchReset", "cmdTouchCrop", "cmdTouchExit"},
};
}  // namespace

TEST(MainFormCommands, PanelControlsOfEitherLayoutRunTheViewerTools)
{
    for (const LayoutControls& c : Layouts) {
        SCOPED_TRACE(c.touch ? "touch" : "standard");
        CommandStation s(c.touch);
        s.expose();
        s.selectShownImage();
        ASSERT_TRUE(s.form->viewerTools->hasSelectedImage());

        const double zoom = s.shown().zoom;
        s.press(c.zoomIn);
        // One zoom-in press adds exactly 0.1 to whatever zoom the image had.
        EXPECT_NEAR(s.shown().zoom, zoom + 0.1, 1e-9);
        s.press(c.rotateLeft);
        EXPECT_EQ(s.shown().rotation, 1);
        // A quarter-turned image flips along the screen's axis: the vertical flip of the image.
        s.press(c.flipHorizontal);
        EXPECT_EQ(s.shown().flip, 2);
        s.press(c.reset);
        // Reset brings rotation and flip back to 0 together.
        EXPECT_EQ(s.shown().rotation, 0);
        EXPECT_EQ(s.shown().flip, 0);

        s.press(c.crop);
        EXPECT_EQ(s.form->viewerTools->MouseTool, int(ViewerTools::CropTool));
        // Only the touch panel highlights the chosen tool.
        if (c.touch) {
            EXPECT_EQ(s.form->touchPanel->highlightedTool(), s.form->touchPanel->button("cmdTouchCrop"));
        }

        s.press(c.exit);
        // Exit reaches endProcess once, so the destructor skips its own exit.
        EXPECT_EQ(s.ended, 1);
    }
}

TEST(MainFormCommands, LayoutButtonsAndMenuEntriesSplitTheViewer)
{
    CommandStation s(false);
    s.expose();
    s.press("tbLayout_disp4");
    // The layout value is the number of panes: 4 gives 2 by 2, 2 gives 1 by 2, and 1 gives a
    // single column still showing the exposed image.
    EXPECT_EQ(s.station.context().ViewerLayout, 4);
    EXPECT_EQ(s.form->mainViewer->rows(), 2);
    EXPECT_EQ(s.form->mainViewer->columns(), 2);
    s.press("mnuViewLayout2");
    EXPECT_EQ(s.station.context().ViewerLayout, 2);
    EXPECT_EQ(s.form->mainViewer->rows(), 1);
    EXPECT_EQ(s.form->mainViewer->columns(), 2);
    s.press("tbLayout_disp1");
    EXPECT_EQ(s.form->mainViewer->columns(), 1);
    EXPECT_EQ(s.form->mainViewer->imageCount(), 1);
}

TEST(MainFormCommands, ImageCommandsWithoutAnImageDoNothingAndSayNothing)
{
    for (const LayoutControls& c : Layouts) {
        CommandStation s(c.touch);
        // No image is exposed, so these presses must pass without messages to the user and without
        // a click handler's entry in the log.
        for (const char* name : {c.rotateLeft, c.zoomIn, c.flipHorizontal, c.reset})
            s.press(name);
        s.press("mnuInvert");
        EXPECT_EQ(s.form->mainViewer->imageCount(), 0);
        EXPECT_TRUE(s.informed.isEmpty());
        EXPECT_FALSE(s.station.readFile("Logs/Error.log").contains("_Click"));
    }
}

TEST(MainFormCommands, EmergencyAndNewStudyReachThePatientRecords)
{
    CommandStation s(true);
    s.press("cmdTouchEmergency");
    EXPECT_EQ(s.form->session().panel.value(PatientPanel::PatientID), PatientRecords::EmergencyPatientID);
    s.expose();
    s.press("mnuFileNew");
    // New study empties the viewer while the strip still holds its one entry.
    EXPECT_EQ(s.form->mainViewer->imageCount(), 0);
    EXPECT_EQ(s.form->strip->layout().count(), 1);
}

TEST(MainFormCommands, CommandsWithoutTheirOperationAreDisabledEverywhere)
{
    for (bool touch : {false, true}) {
        CommandStation s(touch);
        for (const char* name : {"tbXRay_calibrate", "cmdTouchCalibrate", "mnuOptions",
                                 "mnuImageMarkerL"}) {
            // Buttons and actions both carry an enabled property, so one lookup checks either
            // kind.
            QObject* control = s.form->findChild<QObject*>(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_FALSE(control->property("enabled").toBool()) << name;
            // The router refuses to run a disabled command and returns false.
            EXPECT_FALSE(s.form->router->trigger(name)) << name;
        }
        for (const char* name : {"tbGeneral_exit", "cmdTouchExit", "tbImage_left", "cmdTouchWL", "mnuZoom100",
                                 "mnuPan", "cmdNewStudy", "tbXRay_send", "cmdTouchSend", "cmdSendIMGs",
                                 "cmdNewPatient", "cmdEditPatient", "tbGeneral_worklist", "cmdTouchWkl",
                                 "tbXRay_xray", "cmdTouchXRay", "mnuXRay", "mnuPic"}) {
            EXPECT_TRUE(s.form->findChild<QObject*>(name)->property("enabled").toBool()) << name;
        }
        EXPECT_TRUE(s.informed.isEmpty());
        EXPECT_TRUE(s.form->mainTabs->isTabEnabled(1));  // the database browser
    }
}

TEST(MainFormCommands, KeysReachHelpAndExitThroughTheRouter)
{
    CommandStation s(false);
    QSignalSpy ran(s.form->router, &CommandRouter::commandRan);
    s.form->activateWindow();
    // Shortcuts of the window only fire while it is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.form.get()));
    QTest::keyClick(s.form.get(), Qt::Key_F1);  // no help program here: nothing opens
    ASSERT_EQ(ran.count(), 1);
    EXPECT_EQ(ran[0][0].value<MainCommand>(), MainCommand::Help);
    // Ctrl+Q goes through the router as well and ends the window.
    QTest::keyClick(s.form.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(s.ended, 1);
}

TEST(MainFormCommands, TouchWindowButtonsOpenThePanelInTheirModeAndLightUp)
{
    CommandStation s(true);
    s.expose();
    s.press("cmdTouchPan");
    auto* panel = s.form->findChild<WLForm*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // mode is read through the class, not through the panel instance.
    EXPECT_EQ(WLForm::mode, WLForm::PanMode);
    EXPECT_EQ(panel->windowTitle(), s.form->touchPanel->button("cmdTouchPan")->text());
    EXPECT_EQ(s.form->touchPanel->highlightedTool(), s.form->touchPanel->button("cmdTouchPan"));
    s.press("cmdTouchWL");
    // The second button reuses the open panel and only switches its mode and highlight.
    EXPECT_EQ(s.form->findChildren<WLForm*>().size(), 1);
    EXPECT_EQ(WLForm::mode, WLForm::WindowMode);
    EXPECT_EQ(s.form->touchPanel->highlightedTool(), s.form->touchPanel->button("cmdTouchWL"));
}
