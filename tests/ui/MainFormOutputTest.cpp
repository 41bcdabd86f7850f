/*
 * Drives the loaded main window through its printing and exporting commands and checks what each
 * produces. The print test stores one film printer before the window loads. It then opens the
 * print dialog twice, once by Ctrl+P and once by the toolbar button, and answers each modal dialog
 * from a timer that whenModal queues before the blocking key or press. The export test puts an
 * owner-executable script named mailer in the app folder and exports the ticked strip entries
 * through it. It then reads back the job folder the script was handed, along with the archive
 * inside it. archiveNames and readAll only inspect those files afterwards.
 */
#include "WorkingStation.h"
#include "output/PrinterStore.h"
#include "output/widgets/ExportForm.h"
#include "output/widgets/PrintDialogForm.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <zip.h>

using namespace station;
using namespace station::test;

namespace {

// Runs answer on the next modal window of type W once it is open.
template <class W>
void whenModal(std::function<void(W*)> answer)
{
    // Polls every 10 ms. If the timer fires once the dialog is up, it fires inside the dialog's
    // own event loop, so answer runs while the opening call is still blocked. If no modal window
    // of type W is active yet, it queues itself again.
    QTimer::singleShot(10, [answer] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget()))
            answer(window);
        else
            whenModal<W>(answer);
    });
}

// The names of the files an archive holds.
QStringList archiveNames(const QString& path)
{
    QStringList names;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    // A failed open returns an empty list, so a missing or unreadable archive compares as holding
    // no files.
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_close(archive);
    return names;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(MainFormOutput, CtrlPAndThePrintKeyOpenThePrintDialogOnTheImageOnScreen)
{
    // The printer is written in the setup callback so it is already in the store when the form
    // loads; the dialog then offers it as the current printer.
    WorkingStation ws(false, [](TestStation& station) {
        PrinterStore printers(station.context().store);
        printers.write({"Film", "127.0.0.1", "104", "FILMPRINTER", 1, 2, 1});
        printers.setNames({"Film"});
    });
    ws.form->show();
    ws.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ws.form.get()));
    // Without an image the print commands are refused by their guards: nothing opens.
    QTest::keyClick(ws.form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // One 300x200 exposure; the dialog later checks this width to prove it carries the image on
    // screen.
    ws.expose(300, 200);
    ws.typeComment(QStringLiteral("Seitenvergleich"));
    int opened = 0;
    // Used for both openings. opened counts how often the dialog appeared, so each
    // EXPECT_EQ(opened, n) after a blocking call proves the dialog both opened and closed within
    // that call.
    const auto look = [&](PrintDialogForm* dialog) {
        ++opened;
        EXPECT_EQ(dialog->parentWidget(), ws.form.get());
        EXPECT_EQ(dialog->printerCombo->currentText(), "Film");
        EXPECT_EQ(dialog->filmSizeEdit->text(), "10IN x 14IN");
        EXPECT_EQ(dialog->filmViewer->imageCount(), 1);
        EXPECT_EQ(dialog->film().image().width(), 300);
        // The comment box's text is what "Print Image Comment" adds.
        dialog->imageCommentCheck->click();
        bool commented = false;
        for (const ToolkitLabel& label : dialog->film().image().labels())
            commented = commented || (label.tagText == "comment" && label.text == "Seitenvergleich");
        EXPECT_TRUE(commented);
        QTest::mouseClick(dialog->closeButton, Qt::LeftButton);
    };
    // Queued before the key press because the dialog is modal: the key click returns only after
    // look has closed it.
    whenModal<PrintDialogForm>(look);
    ws.form->activateWindow();
    QTest::keyClick(ws.form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);

    whenModal<PrintDialogForm>(look);
    ws.press("tbImage_print");
    EXPECT_EQ(opened, 2);
    // Both dialogs were closed by their close button, so no modal window remains.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MainFormOutput, TheExportMenuSavesTheImageOnScreenAndMailsTheTickedOnes)
{
    WorkingStation ws(false, [](TestStation& station) {
        // A stand-in for the mail program that notes the folder it was given.
        station.writeFile("mailer", QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n")
                                        .arg(station.path("mailer.args"))
                                        .toUtf8());
        // The script is written first and then given owner read, write and execute rights so it
        // can be run.
        QFile::setPermissions(station.appFolder() + "/mailer",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QString noted = ws.station.path("mailer.args");
    ws.press("mnuFileExportEmail");  // nothing ticked: no dialog, no job folder
    EXPECT_TRUE(QDir(ws.station.appFolder() + "/Export").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    ws.expose();
    ws.expose();
    // Two exposures make strip entries 1 and 2; only entry 1 is ticked, so the archive must hold
    // only its UID.
    ws.form->strip->chkSend(1)->setChecked(true);
    ws.form->strip->chkSend(2)->setChecked(false);
    whenModal<ExportForm>([](ExportForm* dialog) { QTest::mouseClick(dialog->sendButton, Qt::LeftButton); });
    ws.press("mnuFileExportEmail");
    // The script may write its note after the press returns, so the file is polled for up to 5 s
    // before its folder path is read.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(noted), 5000);
    const QString job = QString::fromUtf8(readAll(noted));
    EXPECT_TRUE(job.startsWith(ws.station.appFolder() + "/Export/")) << job.toStdString();
    EXPECT_EQ(archiveNames(job + "/images.zip"), QStringList{ws.storedUid(1) + ".jpg"});  // the ticked one only
    EXPECT_TRUE(QFile::exists(job + "/message.txt"));

    // The image on screen (the newest) goes to the file the user names.
    const QString target = ws.station.path("exported");
    QDir().mkpath(target);
    // fileNameEdit is the object name of the name box in Qt's own file dialog widget; accept is a
    // slot, so it can be invoked by name.
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target + "/knee");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ws.press("mnuFileExportDicom");
    // The export adds the .dcm suffix to the typed name; the file's instance UID must be entry
    // 2's, the newest exposure.
    EXPECT_EQ(ToolkitImage::readDicom(target + "/knee.dcm").instanceUid(), ws.storedUid(2));
}
