// The browser, the patient dialog and the clean-up as the radiographer
// reaches them: through the loaded main window's tabs, buttons and menus.
#include "MainFormFixture.h"
#include "core/DateTexts.h"
#include "database/widgets/CleanUpForm.h"
#include "database/widgets/DatabaseBrowser.h"
#include "database/widgets/FieldEditForm.h"
#include "support/ModalAnswers.h"
#include "support/images/PictureFiles.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;
using test::ModalAnswers;

namespace {
// Builds a loaded main window over a copied database template with the touch-screen setting off.
// Its free-space probe can be replaced and reports 2^40 bytes by default; it is set before
// loadStation so that the load already sees it. endProcess only counts its calls.
struct DatabaseWindowStation {
    test::TestStation station;
    std::unique_ptr<MainForm> form;
    int ended = 0;

    explicit DatabaseWindowStation(std::function<qint64()> freeSpace = [] { return qint64(1) << 40; })
    {
        test::copyDatabaseTemplate(station);
        station.context().store.setText("GUI", "TouchScreen", "0");
        form = std::make_unique<MainForm>(station.context());
        form->freeSpace = std::move(freeSpace);
        form->endProcess = [this] { ++ended; };
        form->loadStation();
    }
    // Exits the form only when the form has not already ended the process itself.
    ~DatabaseWindowStation()
    {
        if (!ended)
            form->ExitApplication();
    }
    void click(const char* button)
    {
        // Fails if the named button is missing or disabled; in this void helper the ASSERT returns
        // from click only, not from the test.
        auto* b = form->findChild<QPushButton*>(button);
        ASSERT_TRUE(b && b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The layout's count runs one above the number of exposures, so one is subtracted.
    int stripEntries() const { return form->strip->layout().count() - 1; }
    void expose()
    {
        // The inbox timer runs only for this one picture and is stopped once the viewer shows it,
        // so later steps see no inbox activity.
        const QString inbox = station.path("station/scans/");
        test::writeTiff(inbox + "x.tif", test::patternSamples(300, 200, 1, 4000), {16, false, false, 1, 0});
        form->inboxTimer.setInterval(50);
        form->inboxTimer.start();
        QTRY_VERIFY_WITH_TIMEOUT(QDir(inbox).entryList(QDir::Files).isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(form->mainViewer->imageCount(), 1, 5000);
        form->inboxTimer.stop();
    }
};
}  // namespace

TEST(MainWindowDatabase, ANewPatientIsFoundOnTheQueryTabAndItsImageListFeedsTheStrip)
{
    DatabaseWindowStation s;
    // The birth date is typed in the format DateTexts produces.
    const QString birth = DateTexts::shortDate({1980, 2, 1});
    {
        ModalAnswers answers;
        // The answer is queued before the click because the dialog is modal.
        answers.then([&](QWidget* w) {
            auto* dialog = qobject_cast<FieldEditForm*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->inputs[FieldEditForm::LastName]->setText("Lind");
            dialog->inputs[FieldEditForm::PatientId]->setText("P-7");
            dialog->inputs[FieldEditForm::FirstName]->setText("Eva");
            dialog->inputs[FieldEditForm::BirthDate]->setText(birth);
            QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
        });
        s.click("cmdNewPatient");
        EXPECT_TRUE(answers.allAnswered());
    }
    // The title joins last and first name with " / " here, but with ", " once the patient is taken
    // from the browser row menu below.
    EXPECT_TRUE(s.form->windowTitle().endsWith(" - P-7, Lind / Eva")) << s.form->windowTitle().toStdString();
    s.expose();
    ASSERT_EQ(s.stripEntries(), 1);

    // A double-click on the patient list edits the current patient.
    {
        ModalAnswers answers;
        answers.then([](QWidget* w) {
            auto* dialog = qobject_cast<FieldEditForm*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->inputs[FieldEditForm::PatientId]->text(), "P-7");
            dialog->reject();
        });
        s.form->mainTabs->setCurrentIndex(2);
        // Row 0, column 1 of the patient list: a single click selects it before the double-click
        // opens the edit dialog.
        const QRect row = s.form->patientView->visualRect(s.form->session().panel.index(0, 1));
        QTest::mouseClick(s.form->patientView->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(s.form->patientView->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_TRUE(answers.allAnswered());
    }

    // The Query tab finds her and opens her image list.
    ASSERT_TRUE(s.form->mainTabs->isTabEnabled(1));
    s.form->mainTabs->setCurrentIndex(1);
    DatabaseBrowser* browser = s.form->databaseBrowser;
    ASSERT_EQ(s.form->mainTabs->currentWidget(), browser);
    QTest::mouseClick(browser->patientOption, Qt::LeftButton);
    QTest::keyClicks(browser->nameBox, "lin");
    QTest::mouseClick(browser->searchButton, Qt::LeftButton);
    // The result list is polled for up to 5 s until the single match appears.
    QTRY_COMPARE_WITH_TIMEOUT(browser->model().rowCount(), 1, 5000);
    const QPoint row = browser->resultList->visualRect(browser->model().index(0, 1)).center();
    QTest::mouseClick(browser->resultList->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(browser->resultList->viewport(), Qt::LeftButton, {}, row);
    ImagesForm* list = browser->imagesForm();
    ASSERT_NE(list, nullptr);
    // One image: the exposure made above.
    ASSERT_EQ(list->imageGrid->topLevelItemCount(), 1);

    // Its image is in the strip already: a double-click selects that entry, Open adds one.
    const QPoint image = list->imageGrid->visualItemRect(list->imageGrid->topLevelItem(0)).center();
    QTest::mouseClick(list->imageGrid->viewport(), Qt::LeftButton, {}, image);
    // The double-click finds the image already in the strip and adds nothing; Open then adds a
    // second entry.
    QTest::mouseDClick(list->imageGrid->viewport(), Qt::LeftButton, {}, image);
    EXPECT_EQ(s.stripEntries(), 1);
    QTest::mouseClick(list->openButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(s.stripEntries(), 2, 5000);
    list->close();

    // The routed row menu makes her the current patient again after a new study.
    s.click("cmdNewStudy");
    {
        ModalAnswers answers;
        // One Yes answers the box that taking the patient raises.
        answers.button(QMessageBox::Yes);
        // The right-click shows the row menu. The menu is then closed and its action triggered
        // directly, so the test does not run inside the menu's loop.
        QTest::mouseClick(browser->resultList->viewport(), Qt::RightButton, {}, row);
        ASSERT_TRUE(browser->rowMenu->isVisible());
        browser->rowMenu->close();
        browser->takePatientAction->trigger();
        EXPECT_EQ(answers.texts.size(), 1);
    }
    EXPECT_EQ(s.form->mainTabs->currentIndex(), 2);
    EXPECT_EQ(s.form->session().panel.value(PatientPanel::PatientID), "P-7");
    EXPECT_TRUE(s.form->windowTitle().endsWith(" - P-7, Lind, Eva")) << s.form->windowTitle().toStdString();
}

TEST(MainWindowDatabase, TheViewMenuOpensTheCleanUpWithoutRunningIt)
{
    DatabaseWindowStation s;
    {
        ModalAnswers answers;
        answers.then([](QWidget* w) {
            auto* dialog = qobject_cast<CleanUpForm*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->runButton->isEnabled());  // opened by hand: nothing runs by itself
            dialog->cancelButton->click();
        });
        QAction* entry = s.form->findChild<QAction*>("mnuViewCleanUp");
        ASSERT_TRUE(entry && entry->isEnabled());
        entry->trigger();
        EXPECT_TRUE(answers.allAnswered());
    }
}

TEST(MainWindowDatabase, LowDiskSpaceAtLoadRunsTheAutomaticCleanUpAndWarnsWhenStillShort)
{
    ModalAnswers answers;
    bool automatic = false;
    answers.then([&](QWidget* w) {
        auto* dialog = qobject_cast<CleanUpForm*>(w);
        ASSERT_NE(dialog, nullptr);
        // A disabled run button means the clean-up started by itself. The answer waits for the run
        // to end and the button to come back before cancelling.
        automatic = !dialog->runButton->isEnabled();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->run().isRunning() && dialog->runButton->isEnabled(), 5000);
        dialog->cancelButton->click();
    });
    // After the clean-up dialog, Ok answers the warning that space is still short.
    answers.button(QMessageBox::Ok);
    // One byte below FreeSpaceLimit takes the automatic path during load, which is why the answers
    // are queued before the station is built.
    DatabaseWindowStation s([] { return MainForm::FreeSpaceLimit - 1; });
    EXPECT_TRUE(automatic);
    EXPECT_TRUE(answers.allAnswered());
    // Exactly one message box was shown, carrying message 57.
    EXPECT_EQ(answers.texts, QStringList{s.station.context().messages.text(57)});
}
