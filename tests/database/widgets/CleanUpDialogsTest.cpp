/*
 * Drives the clean-up windows through their widgets: the manual and automatic clean-up form, the
 * request dialog that leads to it, the low-disk-space check and the choice made at exit.
 * CleanUpStation pins today to a fixed day and provides ten images of one patient plus a second
 * patient without images. A run is started by clicking Run and awaited through the run's finished
 * signal. Modal dialogs are answered in the order queued on ModalAnswers. Results are read from
 * the status box lines, the progress bar, window visibility and the reopened database.
 */
#include "WindowStation.h"

#include "database/widgets/CleanRequestForm.h"
#include "database/widgets/CleanUpDialogs.h"
#include "database/widgets/CleanUpForm.h"
#include "database/widgets/ExitCleanUp.h"
#include "database/widgets/FreeSpaceCheck.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;
using test::ModalAnswers;
using test::WindowStation;

namespace {
const QDate Today(2024, 3, 22);

struct CleanUpStation : WindowStation {
    // No parent widget, so the dialogs it opens stand as top-level windows.
    CleanUpDialogs dialogs{ctx, nullptr};

    CleanUpStation()
    {
        // The age cut-off is computed from this fixed day.
        dialogs.today = [] { return Today; };
        context().settings.StudyDelete = 3;
    }

    // Ten images of one patient, the first five before the cut-off (1 March).
    void addTenImages()
    {
        db->insertPatient({"P-1", "Berg", "Eva", {1970, 1, 2}, "F"});
        // P-2 never gets images, so it shows whether patients left empty are removed.
        db->insertPatient({"P-2", "Lund", "Ola", {1971, 1, 2}, "M"});
        for (int i = 1; i <= 10; ++i)
            addImage(QStringLiteral("9.%1").arg(i), "P-1", QDateTime(QDate(2024, 2, 24 + i), QTime(8, 0)));
    }
    // One entry per line of the status box, compared whole against the expected steps.
    QStringList statusLines(const CleanUpForm& form) const { return form.statusBox->toPlainText().split('\n'); }
};

// A dialog's run, started as the Run button does, to its end.
void runToTheEnd(CleanUpForm& form)
{
    // The spy is attached before the click so a run that finishes during the click is still
    // caught; after 20 s the wait fails the test.
    QSignalSpy finished(&form.run(), &CleanupRun::finished);
    QTest::mouseClick(form.runButton, Qt::LeftButton);
    ASSERT_TRUE(finished.wait(20000));
}
}  // namespace

TEST(CleanUpDialog, AgeRuleOf21DaysOnThe22ndOfMarchDeletesUpToTheFirstAndReportsEachStep)
{
    CleanUpStation s;
    s.addTenImages();
    // Manual opening waits for Run rather than starting at once.
    CleanUpForm form(s.ctx, CleanUpForm::Opening::Manual);
    form.today = [] { return Today; };
    form.load();
    form.show();
    EXPECT_EQ(form.windowTitle(), "Clean-up Wizard");
    EXPECT_EQ(form.ruleBox->itemText(0), "Delete images older than 21 days");
    EXPECT_EQ(form.ruleBox->count(), 4);
    EXPECT_EQ(form.commandBox->count(), 1);
    runToTheEnd(form);
    // 21 days back from the 22nd is the 1st, and images up to that day's midnight are deleted.
    EXPECT_EQ(form.cutoff(), QDate(2024, 3, 1));
    EXPECT_EQ(s.statusLines(form),
              (QStringList{"Deleting 5 image(s) ...", "5 image(s) deleted.", "Done."}));
    // The maximum equals the five images the rule selected.
    EXPECT_EQ(form.progressBar->maximum(), 5);
    EXPECT_EQ(form.progressBar->value(), 5);
    EXPECT_TRUE(form.runButton->isEnabled());
    EXPECT_TRUE(form.isVisible());  // AutoDelete is off
    s.db->OpenPatientDatabase();
    EXPECT_EQ(s.db->countImages("9.5"), 0);  // 29 February
    EXPECT_EQ(s.db->countImages("9.6"), 1);  // 1 March, 08:00: after the cut-off's midnight
    EXPECT_EQ(s.filesOf("9.5"), "---");
}

TEST(CleanUpDialog, CancelAfterTheThirdOfTenStopsThereRemovesPatientsLeftEmptyAndRunsAgain)
{
    CleanUpStation s;
    s.addTenImages();
    // Turns on the extra step that deletes patients left without images.
    s.context().settings.DontKeepPatient = 1;
    CleanUpForm form(s.ctx, CleanUpForm::Opening::Manual);
    form.load();
    form.show();
    // One image per slice makes progressed fire after each image, so the cancel lands right after
    // the third.
    form.run().maxImagesPerSlice = 1;
    // The All rule selects all ten images regardless of age.
    form.ruleBox->setCurrentIndex(int(CleanupRule::All));
    QObject::connect(&form.run(), &CleanupRun::progressed, &form, [&](int images) {
        // The cancel applies only while a run is active (Run disabled) and to the first run of
        // ten; the second run counts 7, so it is not cancelled.
        if (images == 3 && form.runButton->isEnabled() == false && form.progressBar->maximum() == 10)
            QTest::mouseClick(form.cancelButton, Qt::LeftButton);
    });
    runToTheEnd(form);
    // After the cancel the run still removes empty patients: P-2 goes, and P-1 keeps its seven
    // images.
    EXPECT_EQ(s.statusLines(form), (QStringList{"Deleting 10 image(s) ...", "3 image(s) deleted.",
                                                "Deleting patients without images ...", "Done."}));
    EXPECT_TRUE(form.isVisible());  // Cancel during a run does not close
    s.db->OpenPatientDatabase();
    EXPECT_EQ(s.db->countAllImages(), 7);
    EXPECT_EQ(s.db->countPatients("P-2"), 0);
    EXPECT_EQ(s.db->countPatients("P-1"), 1);

    // The same form runs again over the seven images that are left.
    runToTheEnd(form);
    EXPECT_EQ(s.statusLines(form).first(), "Deleting 7 image(s) ...");
    EXPECT_EQ(s.statusLines(form)[1], "7 image(s) deleted.");
    s.db->OpenPatientDatabase();
    EXPECT_EQ(s.db->countAllImages(), 0);
    // Cancel without a run closes.
    QTest::mouseClick(form.cancelButton, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST(CleanUpDialog, NothingToDeleteSaysSoAndAutoDeleteClosesTheDialogAtTheEnd)
{
    CleanUpStation s;
    // With AutoDelete on, the form closes itself when the run ends, which yields Accepted.
    s.context().settings.AutoDelete = 1;
    CleanUpForm form(s.ctx, CleanUpForm::Opening::Manual);
    form.load();
    form.show();
    runToTheEnd(form);
    EXPECT_EQ(s.statusLines(form), (QStringList{"No images to delete were found.", "Done."}));
    // With nothing found, the progress bar stays at 0.
    EXPECT_EQ(form.progressBar->value(), 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(CleanUpDialogs, AutomaticOpeningRunsTheAgeRuleAtOnceAndTheRequestDialogLeadsToIt)
{
    CleanUpStation s;
    s.addTenImages();
    s.context().settings.AutoDelete = 1;
    QList<bool> opened;  // whether Run was available
    QObject::connect(&s.dialogs, &CleanUpDialogs::cleanUpOpened,
                     [&](CleanUpForm* form) { opened << form->runButton->isEnabled(); });
    s.dialogs.showCleanUp(CleanUpForm::Opening::Automatic);  // returns when the run closed it
    // Run was already disabled when cleanUpOpened fired, so the automatic run had started; the age
    // rule left the five newer images.
    EXPECT_EQ(opened, QList<bool>{false});
    s.db->OpenPatientDatabase();
    EXPECT_EQ(s.db->countAllImages(), 5);

    // The request dialog: "Exit" deletes nothing, "CleanUp-Wizard" opens the
    // manual dialog, "Auto delete" the automatic one.
    ModalAnswers answers;
    QStringList infos;
    // First answer: the request dialog is left through Exit, so nothing is deleted.
    answers.then([&](QWidget* w) {
        auto* request = qobject_cast<CleanRequestForm*>(w);
        ASSERT_NE(request, nullptr);
        infos << request->autoDeleteInfo->text() << request->windowTitle();
        request->exitButton->click();
    });
    s.dialogs.showRequest();
    EXPECT_EQ(infos, (QStringList{"Deletes all images older than 21 days at once.", "Free disk space"}));
    // Two answers are queued: the wizard button, and then Cancel on the manual form that button
    // opens.
    answers.then([](QWidget* w) { qobject_cast<CleanRequestForm*>(w)->wizardButton->click(); });
    answers.then([](QWidget* w) {
        auto* form = qobject_cast<CleanUpForm*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->runButton->isEnabled());  // manual: waits for Run
        form->cancelButton->click();
    });
    s.dialogs.showRequest();
    EXPECT_TRUE(answers.allAnswered());
    s.db->OpenPatientDatabase();
    EXPECT_EQ(s.db->countAllImages(), 5);
    // Exit opened no form; the wizard path added one form with Run enabled.
    EXPECT_EQ(opened, (QList<bool>{false, true}));
}

TEST(FreeSpaceCheck, WarnsBelowTheLimitAndOffersTheCleanUpAsTheSettingsSay)
{
    CleanUpStation s;
    s.context().settings.AutoDelete = 1;
    FreeSpaceCheck check(s.ctx, s.dialogs, nullptr);
    QList<qint64> space;
    // Each call takes the next queued reading, and an empty queue reads as exactly Limit.
    check.freeSpace = [&] { return space.isEmpty() ? FreeSpaceCheck::Limit : space.takeFirst(); };
    int cleanUps = 0;
    QObject::connect(&s.dialogs, &CleanUpDialogs::cleanUpOpened, [&] { ++cleanUps; });

    // Exactly the limit: nothing.
    ModalAnswers answers;
    check.run();
    EXPECT_EQ(cleanUps, 0);

    // Request dialog first warned, then asked.
    s.context().settings.RequestAutoDelete = 1;
    // One reading below the limit: a warning box answered with Ok, then the request dialog
    // answered with Exit.
    space = {FreeSpaceCheck::Limit - 1};
    answers.button(QMessageBox::Ok);
    answers.then([](QWidget* w) { qobject_cast<CleanRequestForm*>(w)->exitButton->click(); });
    check.run();
    EXPECT_EQ(answers.texts, QStringList{s.context().messages.text(57)});
    EXPECT_TRUE(answers.allAnswered());

    // Otherwise the clean-up runs at once; a warning only when still short.
    s.context().settings.RequestAutoDelete = 0;
    // The first reading starts the clean-up without asking; the second, taken after it, is at the
    // limit, so no new warning is shown and texts stays at 1.
    space = {FreeSpaceCheck::Limit - 1, FreeSpaceCheck::Limit};
    check.run();
    EXPECT_EQ(cleanUps, 1);
    EXPECT_EQ(answers.texts.size(), 1);
    // Still short after the clean-up, so a second warning appears, answered by the queued Ok.
    space = {FreeSpaceCheck::Limit - 1, FreeSpaceCheck::Limit - 1};
    answers.button(QMessageBox::Ok);
    check.run();
    EXPECT_EQ(cleanUps, 2);
    EXPECT_EQ(answers.texts.size(), 2);
}

TEST(ExitCleanUp, RequestDialogBeforeTheAutomaticCleanUp)
{
    CleanUpStation s;
    ExitCleanUp exit(s.ctx, s.dialogs);
    // In these cases only request 1 gives the request dialog, request 0 with automatic 1 gives
    // Automatic, and the other two give None.
    const struct {
        qint16 request;
        qint16 automatic;
        ExitCleanUp::Offer offer;
    } cases[] = {{1, 1, ExitCleanUp::Offer::RequestDialog},
                 {0, 1, ExitCleanUp::Offer::Automatic},
                 {0, 0, ExitCleanUp::Offer::None},
                 {2, 0, ExitCleanUp::Offer::None}};
    for (const auto& c : cases) {
        s.context().settings.RequestAutoDelete = c.request;
        s.context().settings.AutoDelete = c.automatic;
        EXPECT_EQ(exit.offer(), c.offer) << c.request << c.automatic;
    }
}
