/*
 * Tests the station's small dialogs, each against a ShellStation whose language index picks the
 * texts that are expected: the password form, the progress form, the about box, the folder picker
 * and the help launcher. Modal dialogs are answered by timers queued before the blocking call.
 * answerFolderDialog keeps re-arming itself until a QFileDialog is the active modal widget, and
 * the progress test arms a ten-second reject only as a fallback. The help test puts a shell script
 * in place of the help program and polls for the file that the script writes.
 */
#include "ShellStation.h"
#include "ui/AboutForm.h"
#include "ui/AccessForm.h"
#include "ui/FolderPicker.h"
#include "ui/HelpLauncher.h"
#include "ui/ProgressForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace station;

TEST(AccessForm, OnlyTheExactPasswordGrantsAdministratorRights)
{
    // Only the first entry is the exact password; the others differ from it by letter case, by a
    // trailing space or a missing last character, or are empty.
    const struct {
        const char* typed;
        bool granted;
    } cases[] = {
        {"Rok$tel7bnar", true}, {"rok$tel7bnar", false}, {"ROK$TEL7BNAR", false},
        {"Rok$tel7bnar ", false}, {"Rok$tel7bna", false}, {"", false},
    };
    for (const auto& c : cases) {
        // Each case builds its own station and form, so nothing typed or flagged in one case
        // reaches the next.
        test::ShellStation shell;
        bool administrator = !c.granted;  // a wrong password clears a flag that was set
        AccessForm form(shell.ctx().logger, *shell.ctx().texts, administrator);
        form.show();
        QTest::keyClicks(form.txtPassword, c.typed);
        form.cmdOK->click();
        EXPECT_EQ(administrator, c.granted) << c.typed;
        EXPECT_EQ(form.isVisible(), !c.granted) << c.typed;  // a wrong password leaves the dialog open
        EXPECT_EQ(form.showsRejection(), !c.granted) << c.typed;
        if (!c.granted) {
            // After a refusal, any key typed into the box must drop the rejection marking.
            QTest::keyClick(form.txtPassword, Qt::Key_R);
            EXPECT_FALSE(form.showsRejection()) << "editing turns the box white again";
        }
    }
}

TEST(AccessForm, CancelLeavesTheFlagAsItWas)
{
    test::ShellStation shell(0);
    // For both starting values of the flag, the correct password is typed and then Cancel is
    // pressed; the flag must come back unchanged and the dialog must end as Rejected.
    for (bool before : {false, true}) {
        bool administrator = before;
        AccessForm form(shell.ctx().logger, *shell.ctx().texts, administrator);
        // Language 0 is German, so the title and the button carry the German texts.
        EXPECT_EQ(form.windowTitle(), "Authentifizierung");
        EXPECT_EQ(form.cmdCancel->text(), "Abbrechen");
        form.show();
        QTest::keyClicks(form.txtPassword, "Rok$tel7bnar");
        form.cmdCancel->click();
        EXPECT_EQ(administrator, before);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
}

TEST(ProgressForm, ShownModallyItReturnsToItsCallerOnItsFirstTick)
{
    // Language 2 is Swedish, which the expected window title reflects.
    test::ShellStation shell(2);
    {
        ProgressForm form(shell.ctx());
        EXPECT_EQ(form.windowTitle(), "Bearbetar ...");
        // The form's timer stays idle until the form is run, so constructing the form alone starts
        // nothing.
        EXPECT_FALSE(form.Timer1.isActive());
        form.InitalizeSettings("/in/a.raw", "/out/b.raw", 2048, 1536, "/p/job.def");
        // InitalizeSettings publishes the progress bar through a static accessor, which the last
        // check expects to be null again once the form is destroyed at the end of the inner scope.
        EXPECT_EQ(ProgressForm::publishedProgressBar(), form.ProgressBar1);
        EXPECT_EQ(form.imageWidth(), 2048);
        EXPECT_EQ(form.parameterFile(), "/p/job.def");
        // A safety net only: the window must close itself long before this.
        bool closedByTest = false;
        QTimer::singleShot(10000, &form, [&] {
            closedByTest = true;
            form.reject();
        });
        // exec blocks in the form's own event loop, and the form's first timer tick must accept it
        // long before the ten-second fallback fires.
        EXPECT_EQ(form.exec(), QDialog::Accepted);
        EXPECT_FALSE(closedByTest);
        EXPECT_FALSE(form.Timer1.isActive());
    }
    EXPECT_EQ(ProgressForm::publishedProgressBar(), nullptr);
}

TEST(AboutForm, ShowsTitleVersionOwnerLogoAndTheNoticeInTheLanguageOfTheRun)
{
    test::ShellStation shell(0);
    StationContext& ctx = shell.ctx();
    ctx.identity.CopyrightText = "Copyright 2026 the Corvana-Scan developers.";
    {
        AboutForm about(ctx);
        EXPECT_EQ(about.windowTitle(), ctx.identity.ApplicationTitle);
        EXPECT_EQ(about.lblVersion->text(), ctx.identity.VersionText);
        EXPECT_EQ(about.lblCopy->text(), ctx.identity.CopyrightText);
        // Three line breaks mean the notice spans four lines.
        EXPECT_EQ(about.lblWarning->text().count('\n'), 3);
        EXPECT_TRUE(about.lblWarning->text().startsWith("Diese Station ist freie Software"));
        EXPECT_TRUE(about.Image1->isHidden());  // this station has no logo
        about.show();
        about.cmdOK->click();
        EXPECT_FALSE(about.isVisible());
    }
    QDir().mkpath(ctx.AppFolder + "/icons");
    // Copying the built logo to logoPath is what makes the second form show its picture.
    ASSERT_TRUE(QFile::copy(test::builtStationFolder() + "/icons/logo.bmp", AboutForm::logoPath(ctx.AppFolder)));
    AboutForm about(ctx);
    EXPECT_FALSE(about.Image1->isHidden());
    EXPECT_EQ(about.Image1->size(), QSize(96, 96));  // its own size, not stretched
    EXPECT_EQ(AboutForm::legalNotice().count('\n'), 3);
}

namespace {
// Answers the folder dialog that opens next: chooses folder, or cancels when it is empty.
void answerFolderDialog(const QString& folder, QString* seenTitle)
{
    // A zero-delay timer only fires once an event loop runs, here the modal loop inside
    // BrowseForFolder; if no QFileDialog is up yet, the function queues itself again.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            answerFolderDialog(folder, seenTitle);
            return;
        }
        *seenTitle = dialog->windowTitle();
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        // The choice is made by opening the folder's parent and then selecting the folder's own
        // name in it.
        dialog->setDirectory(QFileInfo(folder).absolutePath());
        dialog->selectFile(QFileInfo(folder).fileName());
        static_cast<QDialog*>(dialog)->accept();
    });
}
}  // namespace

TEST(FolderPicker, ReturnsTheChosenFolderOrNothingWhenCancelled)
{
    test::TestStation station;
    QDir().mkpath(station.appFolder() + "/Export/images");
    QString title;
    // The answer must be queued before BrowseForFolder is called, because that call does not
    // return until the dialog closes.
    answerFolderDialog(station.appFolder() + "/Export/images", &title);
    EXPECT_EQ(FolderPicker::BrowseForFolder("Select Path ...", nullptr, station.appFolder()),
              station.appFolder() + "/Export/images");
    EXPECT_EQ(title, "Select Path ...");
    answerFolderDialog(QString(), &title);
    // A cancelled dialog must yield an empty string.
    EXPECT_EQ(FolderPicker::BrowseForFolder("Select Path ...", nullptr, station.appFolder()), "");
}

TEST(HelpLauncher, StartsTheHelpProgramWithStationHelpCaptionAndLanguage)
{
    test::ShellStation shell(0);
    StationContext& ctx = shell.ctx();
    const struct {
        const char* caption;
        const char* expected;
    } cases[] = {
        {"Corvana-Scan Version 1.0.0", "Corvana-Scan Hilfe|Deutsch"},
        {"Corvana-Scan Version 1.0.0 - 4711, Muster / Erika", "Corvana-Scan Hilfe|Deutsch"},
        {"Renamed", "Corvana-Scan Hilfe|Deutsch"},  // no version in the caption: the title names the station
    };
    // All three captions, with or without a version or a patient suffix, must give the same help
    // title and language.
    for (const auto& c : cases)
        EXPECT_EQ(HelpLauncher::argument(ctx, c.caption, "Hilfe"), c.expected) << c.caption;

    // Without a program at programPath, run must return false.
    EXPECT_FALSE(HelpLauncher::run(ctx, "Corvana-Scan Version 1.0.0"));  // no help program: nothing happens
    const QString received = ctx.AppFolder + "/received.txt";
    // The script writes its first argument to a .part file and then renames it, so the polled file
    // only ever appears complete.
    shell.station.writeFile("help", QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                                        .arg(received).toUtf8());
    const QString program = HelpLauncher::programPath(ctx.AppFolder);
    // The owner's execute bit is set so that run can start the script.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(HelpLauncher::run(ctx, "Corvana-Scan Version 1.0.0 - 4711, Muster / Erika"));
    QElapsedTimer waited;
    waited.start();
    // The loop waits up to ten seconds, because the program runs on its own and writes later.
    while (!QFile::exists(received) && waited.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_EQ(shell.station.readFile("received.txt"), "Corvana-Scan Hilfe|Deutsch");
}
