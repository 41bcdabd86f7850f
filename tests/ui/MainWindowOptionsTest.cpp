// The options dialog and the storage service as the radiographer reaches
// them: through the main window's View menu, with the real window loaded.
#include "MainFormFixture.h"
#include "OptionsStation.h"
#include "output/StorageServiceControl.h"
#include "output/widgets/StoreStatusForm.h"
#include "support/NetworkPeers.h"
#include "ui/DisplayOptionsPage.h"
#include "ui/NodesOptionsPage.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;
using test::OptionsStation;

namespace {

// DCMTK's own verification client, as another node would call the station.
bool echoReaches(int port)
{
    QProcess echoscu;
    // The -to, -ta and -td options give echoscu five-second connection, association and DIMSE
    // timeouts, so a port nobody listens on fails quickly instead of holding up the test.
    echoscu.start("echoscu", {"-to", "5", "-ta", "5", "-td", "5", "127.0.0.1", QString::number(port)});
    // Only a normal exit with code 0 counts as reached; a crash, a refused association or a run
    // past 20 seconds all give false.
    return echoscu.waitForFinished(20000) && echoscu.exitStatus() == QProcess::NormalExit && echoscu.exitCode() == 0;
}

void trigger(MainForm& main, const char* entry)
{
    // The action is looked up by its object name; the ASSERTs return only from this helper, not
    // from the calling test.
    QAction* action = main.findChild<QAction*>(entry);
    ASSERT_NE(action, nullptr) << entry;
    ASSERT_TRUE(action->isEnabled()) << entry;
    // Callers register their whenShown script before this call, so the dialog the entry raises is
    // answered as it comes up.
    action->trigger();
}

// A loaded main window receiving on a port, and the options dialog made
// beside it, as the splash makes it.
struct ReceivingStation {
    OptionsStation options;
    std::unique_ptr<MainForm> main;
    int port = test::freeLoopbackPort();

    // Order matters: the store is written before MainForm is built, so its load starts listening
    // on this fixture's port and keeps the touch panels hidden.
    ReceivingStation()
    {
        test::copyDatabaseTemplate(options.shell.station);
        StationContext& ctx = options.shell.ctx();
        ctx.store.setText("Viduzodur", "AutoListen", "1");
        ctx.store.setText("Viduzodur", "ReceivingPort", QString::number(port));
        ctx.store.setText("GUI", "TouchScreen", "0");
        main = std::make_unique<MainForm>(ctx);
        test::loadForTest(*main);
        // Ties the already built options dialog to this window, as the splash does, so OK in the
        // dialog reaches the running window.
        main->connectOptions(*options.form);
    }
    ~ReceivingStation() { main->ExitApplication(); }
};

}  // namespace

TEST(MainWindowOptions, OkInTheOptionsSwitchesTheLayoutAndMovesTheStorageServiceAtOnce)
{
    ReceivingStation s;
    MainForm& main = *s.main;
    ASSERT_TRUE(main.context().StoreListening);
    ASSERT_TRUE(echoReaches(s.port)) << "listening from the load";
    ASSERT_FALSE(main.touchPanel->isVisible());

    const int newPort = test::freeLoopbackPort();
    test::whenShown<OptionForm>([&](OptionForm& form) {
        form.tabs->setCurrentIndex(OptionForm::NodesTab);
        form.nodesPage->receivingPort->selectAll();
        QTest::keyClicks(form.nodesPage->receivingPort, QString::number(newPort));
        form.tabs->setCurrentIndex(OptionForm::DisplayTab);
        QCheckBox* touch = form.displayPage->touchScreen;
        // Clicks at (height/2, height/2), on the indicator, which a click at the centre of a box
        // wider than its text could miss.
        QTest::mouseClick(touch, Qt::LeftButton, {}, QPoint(touch->height() / 2, touch->height() / 2));
        QTest::mouseClick(form.okButton, Qt::LeftButton);
    });
    trigger(main, "mnuOptions");

    // The checks below see the effects right after OK, with the dialog already closed.
    EXPECT_FALSE(s.options.form->isVisible());
    EXPECT_TRUE(main.touchPanel->isVisible()) << "the touch panels without a restart";
    EXPECT_FALSE(main.standardPanel->isVisible());
    EXPECT_EQ(main.storageService().listeningPort(), newPort);
    EXPECT_TRUE(main.context().StoreListening);
    // The new port answers echo and the old one no longer does, so the service was moved, not
    // duplicated.
    EXPECT_TRUE(echoReaches(newPort));
    EXPECT_FALSE(echoReaches(s.port)) << "the old port is given up";

    // Cancel changes nothing that runs.
    test::whenShown<OptionForm>([](OptionForm& form) { QTest::mouseClick(form.cancelButton, Qt::LeftButton); });
    trigger(main, "mnuOptions");
    EXPECT_EQ(main.storageService().listeningPort(), newPort);
    EXPECT_TRUE(main.touchPanel->isVisible());

    main.ExitApplication();
    EXPECT_FALSE(echoReaches(newPort)) << "the exit stops receiving";
}

TEST(MainWindowOptions, APortInUseIsShownAndLoggedAndReceivingStaysOnTheOldPort)
{
    ReceivingStation s;
    MainForm& main = *s.main;
    // Holds a port busy, so moving the service onto it must fail.
    const test::SilentListener otherProgram;
    QString shown;
    test::whenShown<OptionForm>([&](OptionForm& form) {
        form.tabs->setCurrentIndex(OptionForm::NodesTab);
        form.nodesPage->receivingPort->selectAll();
        QTest::keyClicks(form.nodesPage->receivingPort, QString::number(otherProgram.port()));
        // Registered inside the options script, before OK is clicked, so the error box that OK
        // raises is read and accepted.
        test::whenShown<QMessageBox>([&](QMessageBox& box) {
            shown = box.text();
            box.accept();
        });
        QTest::mouseClick(form.okButton, Qt::LeftButton);
    });
    trigger(main, "mnuOptions");

    EXPECT_TRUE(shown.contains("31110")) << shown.toStdString();
    // The failure is also written to the error log under the main window's options entry.
    EXPECT_TRUE(s.options.shell.errorLog().contains("Mainform mnuOptions_Click"));
    // After the failed move the service still listens where the fixture started it.
    EXPECT_EQ(main.storageService().listeningPort(), s.port);
    EXPECT_TRUE(echoReaches(s.port)) << "images still arrive";
}

TEST(MainWindowOptions, TheStoreStatusCommandShowsTheServiceAndStartsAndStopsIt)
{
    ReceivingStation s;
    MainForm& main = *s.main;
    // Its menu entry is hidden: the command is reached through its route.
    ASSERT_TRUE(main.router->trigger("mnuViewRcvStatus"));
    // The status dialog is found as a child of the main window.
    auto* status = main.findChild<StoreStatusForm*>();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->isVisible());
    EXPECT_FALSE(status->isModal()) << "the station goes on working beside it";
    EXPECT_EQ(status->statusText()->text(), "ONLINE");

    // Stop and Start act on the service at once: the listening flag, the shown status and a real
    // echo follow each click.
    QTest::mouseClick(status->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(main.context().StoreListening);
    EXPECT_EQ(status->statusText()->text(), "OFFLINE");
    EXPECT_FALSE(echoReaches(s.port));
    QTest::mouseClick(status->startButton(), Qt::LeftButton);
    EXPECT_TRUE(main.context().StoreListening);
    EXPECT_TRUE(echoReaches(s.port));

    status->close();
    ASSERT_TRUE(main.router->trigger("mnuViewRcvStatus"));
    EXPECT_EQ(main.findChildren<StoreStatusForm*>().size(), 1) << "one dialog, shown again";
    EXPECT_TRUE(status->isVisible());
}
