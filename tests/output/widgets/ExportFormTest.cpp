/*
 * Tests the e-mail export form and the ExportCommands that open it and the DICOM save dialog. A
 * form is built from an OutputStation's texts, messages, logger and export folder, plus a list of
 * image paths. Clicking Send packs those images into a new job folder under Export, while Cancel
 * prepares nothing. Modal dialogs are answered by test::whenModal callbacks, which are registered
 * before the call that opens the dialog. Results are read from the form's widgets, from its
 * preparedFolder and from the commands' signals.
 */
#include "OutputImages.h"
#include "OutputStation.h"
#include "output/widgets/ExportCommands.h"
#include "output/widgets/ExportForm.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;

namespace {

// Writes a patient image as appFolder/dcmImg/<uid>.dcm and returns that path, the kind of path the
// export is given. mkpath does nothing when the folder already exists.
QString storedImage(test::OutputStation& s, const QString& uid)
{
    QDir().mkpath(s.station.appFolder() + "/dcmImg");
    const QString path = s.station.appFolder() + "/dcmImg/" + uid + ".dcm";
    test::patientImage(uid).writeDicom(path);
    return path;
}

// Each prepared send leaves one subfolder in Export, so the count shows how many jobs were made.
// The list is empty when Export does not exist.
QStringList jobFolders(test::OutputStation& s)
{
    return QDir(s.station.appFolder() + "/Export").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

}  // namespace

// One row per language index, 0 to 2. Each station loads that language's texts, so the title, the
// Send caption and the quality entries follow the row.
TEST(ExportForm, OpensOnMaximalWithItsCaptionsInEachLanguage)
{
    const struct {
        int language;
        const char* title;
        const char* send;
        const char* maximal;
        const char* less;
    } languages[] = {{0, "E-Mail senden", "Senden", "Maximal", "Niedrig"},
                     {1, "Send E-Mail", "Send", "Maximal", "Low"},
                     {2, "Skicka e-post", "Skicka", "Maximal", "Låg"}};
    for (const auto& l : languages) {
        test::OutputStation s(l.language);
        ExportForm form(*s.ctx().texts, s.ctx().messages, s.ctx().logger, "Corvana-Scan",
                        s.ctx().folders.exportFolder(), {"a.dcm"});
        EXPECT_EQ(form.windowTitle(), l.title);
        EXPECT_EQ(form.sendButton->text(), l.send);
        // The form opens with four quality entries, the last one (Maximal) selected, and the
        // slider at 10.
        EXPECT_EQ(form.qualityCombo->count(), 4);
        EXPECT_EQ(form.qualityCombo->currentIndex(), 3);
        EXPECT_EQ(form.qualityCombo->currentText(), l.maximal);
        EXPECT_EQ(form.qualityCombo->itemText(0), l.less);
        EXPECT_EQ(form.qualitySlider->value(), 10);
        // An empty error log shows that every caption was found in the texts.
        EXPECT_TRUE(s.errorLog().isEmpty()) << s.errorLog().toStdString();
        form.show();
        test::grabForReview(form, QString("ExportForm-%1").arg(l.language));
    }
}

TEST(ExportForm, PresetsMoveTheSliderAndTheSliderPicksThePreset)
{
    test::OutputStation s;
    ExportForm form(*s.ctx().texts, s.ctx().messages, s.ctx().logger, "Corvana-Scan", s.ctx().folders.exportFolder(),
                    {"a.dcm"});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // The user picks "Low" from the keyboard: the slider goes to 3.
    form.qualityCombo->setFocus();
    // Home selects the first entry, Low, and the slider follows it to 3.
    QTest::keyClick(form.qualityCombo, Qt::Key_Home);
    EXPECT_EQ(form.qualityCombo->currentIndex(), 0);
    EXPECT_EQ(form.qualitySlider->value(), 3);

    // Then moves the slider with the arrow keys.
    form.qualitySlider->setFocus();
    // Each row presses a key the given number of times, then checks the slider and the entry.
    // Starting from 3, one Left gives 2, which is below Low, so the entry stays at index 0. Three
    // Right give 5 and index 1. Four more give 9 and index 2. Three more give 12 and index 3.
    // Twelve Left bring the slider back to 0 and index 0.
    const struct {
        Qt::Key key;
        int presses;
        int slider;
        int preset;
    } moves[] = {{Qt::Key_Left, 1, 2, 0},   // below every preset: the entry stays
                 {Qt::Key_Right, 3, 5, 1}, {Qt::Key_Right, 4, 9, 2}, {Qt::Key_Right, 3, 12, 3},
                 {Qt::Key_Left, 12, 0, 0}};  // passing every preset on the way down
    for (const auto& m : moves) {
        for (int i = 0; i < m.presses; ++i)
            QTest::keyClick(form.qualitySlider, m.key);
        EXPECT_EQ(form.qualitySlider->value(), m.slider);
        EXPECT_EQ(form.qualityCombo->currentIndex(), m.preset) << m.slider;
    }
}

TEST(ExportForm, SendPreparesTheJobAndClosesCancelPreparesNothing)
{
    test::OutputStation s;
    const QStringList paths{storedImage(s, "1.2.826.0.3.1"), storedImage(s, "1.2.826.0.3.2")};
    {
        ExportForm form(*s.ctx().texts, s.ctx().messages, s.ctx().logger, "Corvana-Scan",
                        s.ctx().folders.exportFolder(), paths);
        form.show();
        QTest::keyClicks(form.subjectEdit, "Hand");
        QTest::keyClicks(form.messageEdit, "Bilder");
        // A click on Send for two images accepts and hides the form, and leaves one job folder
        // holding the zip and the two text files.
        QTest::mouseClick(form.sendButton, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
        // The progress bar counts images, so two images end at 2.
        EXPECT_EQ(form.progressBar->value(), 2);
        ASSERT_FALSE(form.preparedFolder().isEmpty());
        EXPECT_EQ(QDir(form.preparedFolder()).entryList(QDir::Files),
                  (QStringList{"images.zip", "message.txt", "subject.txt"}));
    }
    {
        ExportForm form(*s.ctx().texts, s.ctx().messages, s.ctx().logger, "Corvana-Scan",
                        s.ctx().folders.exportFolder(), paths);
        form.show();
        QTest::mouseClick(form.cancelButton, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_TRUE(form.preparedFolder().isEmpty());
    }
    // Only the accepted send made a job folder; the cancelled form added none.
    EXPECT_EQ(jobFolders(s).size(), 1);

    // Nothing readable: the user hears that no mail could be made.
    s.station.writeFile("dcmImg/1.2.9.dcm", "damaged");
    ExportForm form(*s.ctx().texts, s.ctx().messages, s.ctx().logger, "Corvana-Scan", s.ctx().folders.exportFolder(),
                    {s.station.appFolder() + "/dcmImg/1.2.9.dcm"});
    form.show();
    QString shown;
    // Registered before the click, because the modal box would otherwise hold the click from
    // returning.
    test::whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    QTest::mouseClick(form.sendButton, Qt::LeftButton);
    EXPECT_EQ(shown, s.ctx().messages.text(50));
    EXPECT_TRUE(form.preparedFolder().isEmpty());
}

TEST(ExportCommands, EmailStartsTheMailProgramWithThePreparedFolderOnlyForTickedImages)
{
    test::OutputStation s;
    // A stand-in for the mail program that notes the folder it was given.
    const QString noted = s.station.path("mailer.args");
    // The script writes its first argument into the file at noted; arg puts that path inside the
    // script's single quotes.
    s.station.writeFile("mailer", QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(noted).toUtf8());
    // Owner-only permissions including execute, so the script can be run as a program.
    QFile::setPermissions(s.station.appFolder() + "/mailer", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QWidget main;
    ExportCommands commands(*s.ctx().texts, s.ctx().messages, s.ctx().logger, s.ctx().folders, "Corvana-Scan", &main);
    QSignalSpy started(&commands, &ExportCommands::mailStarted);

    // An empty list opens no form and does not even create the Export folder.
    commands.ExportEmail({});
    EXPECT_FALSE(QDir(s.station.appFolder() + "/Export").exists());

    // Presses Send as soon as the form opens, so the command goes on to start the mail program.
    test::whenModal<ExportForm>([](ExportForm* form) { QTest::mouseClick(form->sendButton, Qt::LeftButton); });
    commands.ExportEmail({storedImage(s, "1.2.826.0.4.1")});
    ASSERT_EQ(started.size(), 1);
    const QString folder = started.first().first().toString();
    EXPECT_TRUE(QFile::exists(folder + "/images.zip"));
    // Polls, because the script runs on its own. It passes once the script's output equals the
    // folder reported by mailStarted.
    QTRY_COMPARE(s.station.readFile("../mailer.args"), folder.toUtf8());
}

TEST(ExportCommands, DicomExportWritesTheChosenFileAndCancelWritesNothing)
{
    test::OutputStation s;
    QWidget main;
    ExportCommands commands(*s.ctx().texts, s.ctx().messages, s.ctx().logger, s.ctx().folders, "Corvana-Scan", &main);
    QSignalSpy exported(&commands, &ExportCommands::dicomExported);
    const ToolkitImage image = test::patientImage("1.2.826.0.5.1");
    const QString target = s.station.path("exports");
    QDir().mkpath(target);

    QString offered;
    // Reads the suggested name, then cancels the dialog.
    test::whenModal<QFileDialog>([&](QFileDialog* dialog) {
        offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    commands.ExportDicom(image);
    // The dialog offers <uid>.dcm. Cancel writes nothing, neither into target nor into the current
    // folder.
    EXPECT_EQ(offered, "1.2.826.0.5.1.dcm");
    EXPECT_TRUE(exported.isEmpty());
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(QDir(QDir::currentPath()).entryList({"1.2.826.0.5.1*"}).isEmpty());

    test::whenModal<QFileDialog>([&](QFileDialog* dialog) {
        // Where the file goes, without ".dcm", as if pasted (typing would open the
        // dialog's completer, whose pop-up races the answer); then what Save does.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target + "/hand left");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The name typed without an extension is saved with ".dcm" appended, and the file read back
    // carries the image's instance UID.
    commands.ExportDicom(image);
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported.first().first().toString(), target + "/hand left.dcm");
    EXPECT_EQ(ToolkitImage::readDicom(target + "/hand left.dcm").instanceUid(), "1.2.826.0.5.1");
}
