/*
 * Checks the main window's load and exit against a fresh test station. LoadedStation builds the
 * form, counts endProcess calls instead of ending the process, and reports a chosen amount of free
 * disk space before loading. The tests cover the folders and files the load prepares, logging of
 * missing pieces and body part selection. They also cover the touch or standard command panel,
 * window placement stored while resizing, and the orderly exit. That exit moves edited DICOM
 * files, empties work folders, answers a cleanup request and ends exactly once.
 */
#include "database/widgets/CleanRequestForm.h"
#include "support/ModalAnswers.h"
#include "support/TestStation.h"
#include "ui/MainForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;

namespace {
struct LoadedStation {
    test::TestStation station;
    std::unique_ptr<MainForm> form;
    int ended = 0;

    // Default free space is 10^10 bytes; a test may pass another amount.
    void load(qint64 freeBytes = 10LL * 1000 * 1000 * 1000)
    {
        form = std::make_unique<MainForm>(station.context());
        form->endProcess = [this] { ++ended; };
        form->freeSpace = [freeBytes] { return freeBytes; };
        form->loadStation();
    }
};
}  // namespace

TEST(MainFormLoad, PreparesFoldersFilesAndMovesInboxLeftoversAside)
{
    LoadedStation s;
    s.station.writeFile("scans/left.tif", "exposed yesterday");
    s.station.writeFile("defaultlocal.mdb", "template");
    s.load();
    for (const char* f : {"Export", "dcmImg", "scans/failed", "scans/debug", "processing", "RAW/failed"})
        EXPECT_TRUE(QDir(s.station.path(QString("station/") + f)).exists()) << f;
    EXPECT_FALSE(QFile::exists(s.station.path("station/scans/left.tif")));
    // The inbox leftover is moved, not copied, with its content unchanged.
    EXPECT_EQ(s.station.readFile("scans/failed/left.tif"), "exposed yesterday");
    EXPECT_EQ(s.station.readFile("PatID.txt"), " 110 \r\n");
    // local.mdb is made from the defaultlocal.mdb template.
    EXPECT_EQ(s.station.readFile("local.mdb"), "template");
    EXPECT_FALSE(s.station.context().FormLoading);
    EXPECT_EQ(s.form->windowTitle(), "Corvana-Scan " + StationIdentity::versionText());
}

TEST(MainFormLoad, MissingPiecesAreLoggedAndTheLoadGoesOn)
{
    LoadedStation s;  // no template database, no body-part list
    s.load();
    // The missing file's name is followed directly by the source of the log line.
    EXPECT_TRUE(s.station.readFile("Logs/Error.log").contains("defaultlocal.mdbMainForm Form_Load"));
    EXPECT_EQ(s.form->bodypartCombo->count(), 0);
    EXPECT_EQ(s.form->currentFilterLabel->text(), "");
    EXPECT_TRUE(s.form->isVisible());
}

TEST(MainFormLoad, BodypartListsAndStoredSelection)
{
    LoadedStation s;
    s.station.writeFile("LUT/Bodyparts.ini", "Thorax\r\nHand\r\n");
    QDir().mkpath(s.station.path("station/LUT/Thorax"));
    QDir().mkpath(s.station.path("station/LUT/Hand"));
    // The stored index counts from zero, so 1 selects Hand, the second line of Bodyparts.ini.
    s.station.context().store.setText("Default", "BodypartIndex", "1");
    s.load();
    EXPECT_EQ(s.form->bodypartList->count(), 2);
    EXPECT_EQ(s.form->bodypartCombo->currentText(), "Hand");
    EXPECT_EQ(s.form->currentFilterLabel->text(), "Hand");
}

TEST(MainFormLoad, CommandPanelFollowsTheTouchScreenSetting)
{
    for (const char* touch : {"1", "0"}) {
        LoadedStation s;
        s.station.context().store.setText("GUI", "TouchScreen", touch);
        s.station.context().store.setText("Scanner", "MammoButtons", "1");
        s.load();
        const bool isTouch = QString(touch) == "1";
        EXPECT_EQ(s.form->touchPanel->isVisible(), isTouch);
        EXPECT_EQ(s.form->cmdTouchPreviewUp->isVisible(), isTouch);
        EXPECT_EQ(s.form->standardPanel->isVisible(), !isTouch);
        // isHidden checks only the widget's own flag, so the view positions count as shown in both
        // layouts whether or not their parent is visible.
        EXPECT_FALSE(s.form->viewPositions->isHidden());
    }
}

TEST(MainFormLoad, NotMaximisedWithoutStoredSizeKeepsTheDesignedSize)
{
    LoadedStation s;
    s.station.context().store.setText("GUI", "Maximized", "0");
    s.load();
    EXPECT_FALSE(s.form->isMaximized());
    // Without a stored size, the window keeps its designed 1280 by 960.
    EXPECT_EQ(s.form->size(), QSize(1280, 960));
}

TEST(ExitApplication, MovesEditedDicomsEmptiesFoldersAndEndsOnce)
{
    LoadedStation s;
    s.load();
    s.station.writeFile("Export/1.2.5.dcm", "edited");
    s.station.writeFile("Export/1.2.6.dcm", "copy");
    s.station.writeFile("dcmImg/1.2.6.dcm", "stored");
    s.station.writeFile("processing/job.def", "x");
    s.form->inboxTimer.start();
    s.form->ExitApplication();
    EXPECT_FALSE(s.form->inboxTimer.isActive());
    // An edited file moves into dcmImg when no file of that name is there. For 1.2.6 the stored
    // copy stays and the Export copy is dropped.
    EXPECT_EQ(s.station.readFile("dcmImg/1.2.5.dcm"), "edited");
    EXPECT_EQ(s.station.readFile("dcmImg/1.2.6.dcm"), "stored");
    EXPECT_TRUE(QDir(s.station.path("station/Export")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(s.station.path("station/processing")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(s.ended, 1);
    // Exit also stores the window placement.
    EXPECT_TRUE(s.station.context().store.contains("GUI", "WinLeft"));
}

TEST(ExitApplication, CleanupRequestWinsOverAutomaticCleanup)
{
    LoadedStation s;
    s.load();
    // With both cleanup settings on, the request form must appear, and its exit button answers it.
    s.station.context().settings.RequestAutoDelete = 1;
    s.station.context().settings.AutoDelete = 1;
    test::ModalAnswers answers;
    answers.then([](QWidget* w) {
        auto* request = qobject_cast<CleanRequestForm*>(w);
        // A failing ASSERT here only returns from the callback.
        ASSERT_NE(request, nullptr);
        request->exitButton->click();
    });
    s.form->ExitApplication();
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_EQ(s.ended, 1);
}

TEST(MainFormClose, UserCloseRunsTheOrderlyExit)
{
    LoadedStation s;
    s.load();
    QCloseEvent event;
    // Sending the close event directly runs the same exit as a user's close.
    QCoreApplication::sendEvent(s.form.get(), &event);
    EXPECT_EQ(s.ended, 1);
}

TEST(MainFormLoad, ResizingStoresThePlacementButNotWhileLoadingOrMaximised)
{
    LoadedStation s;
    SettingsStore& store = s.station.context().store;
    store.setText("GUI", "Maximized", "0");
    store.setText("GUI", "WinWidth", "12000");
    store.setText("GUI", "WinHeight", "9000");
    s.load();
    // Stored sizes are fifteen times the pixel size: 12000 / 15 = 800 and 9000 / 15 = 600.
    EXPECT_EQ(s.form->size(), QSize(800, 600));

    s.form->resize(900, 700);
    // 900 by 700 pixels are stored as 900 * 15 = 13500 and 700 * 15 = 10500.
    EXPECT_EQ(store.text("GUI", "WinWidth", ""), "13500");
    EXPECT_EQ(store.text("GUI", "WinHeight", ""), "10500");
    EXPECT_EQ(store.text("GUI", "Maximized", ""), "0");

    s.station.context().FormLoading = true;
    // While FormLoading is set, resizing stores nothing.
    s.form->resize(1000, 800);
    EXPECT_EQ(store.text("GUI", "WinWidth", ""), "13500");
    s.station.context().FormLoading = false;

    s.form->showMaximized();
    QTRY_VERIFY(s.form->isMaximized());
    // Maximising stores only the flag and leaves the last normal size in place.
    EXPECT_EQ(store.text("GUI", "Maximized", ""), "1");
    EXPECT_EQ(store.text("GUI", "WinWidth", ""), "13500");
}
