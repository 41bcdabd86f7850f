/*
 * Runs the File menu's two export commands against the owner window. A DICOM export goes through a
 * save dialog and DicomExport; an e-mail export goes through ExportForm and then MailerLauncher.
 * Each failure is shown in a critical message box with the application title, and each success is
 * announced by a signal carrying the written file or the job folder.
 */
#include "output/widgets/ExportCommands.h"

#include "output/DicomExport.h"
#include "output/MailerLauncher.h"
#include "output/widgets/ExportForm.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace station {

ExportCommands::ExportCommands(LanguageTexts& texts, const MessageCache& messages, const Logger& logger,
                               const StationFolders& folders, QString applicationTitle, QWidget* owner)
    : QObject(owner), texts_(texts), messages_(messages), logger_(logger), folders_(folders),
      title_(std::move(applicationTitle)), owner_(owner)
{
}

void ExportCommands::ExportDicom(const ToolkitImage& image)
{
    // An image without pixels has nothing to export, so the command returns without a dialog.
    if (!image.hasPixels())
        return;
    QFileDialog dialog(owner_, title_);
    dialog.setObjectName(QStringLiteral("ExportDicomDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Dicom Image (*.dcm)"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(DicomExport::defaultFileName(image));
    // The dialog must not answer a changed name with a second, native question.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancel means no export: nothing is written anywhere.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The path actually written comes from targetPath(), and it is the one passed on in
    // dicomExported.
    const QString path = DicomExport::targetPath(dialog.selectedFiles().constFirst());
    if (!DicomExport(logger_).write(image, path)) {
        QMessageBox::critical(owner_, title_, messages_.text(12));
        return;
    }
    emit dicomExported(path);
}

void ExportCommands::ExportEmail(const QStringList& tickedImagePaths)
{
    if (tickedImagePaths.isEmpty())
        return;
    // The dialog runs modally; only a folder it prepared counts, whatever exec() returned, so
    // closing without a prepared job ends the command here.
    ExportForm form(texts_, messages_, logger_, title_, folders_.exportFolder(), tickedImagePaths, owner_);
    form.exec();
    if (form.preparedFolder().isEmpty())
        return;
    // A temporary launcher starts the mail program from the application folder; if it fails,
    // message 50 is shown and no signal is emitted.
    if (MailerLauncher(logger_, folders_.appFolder()).start(form.preparedFolder()))
        emit mailStarted(form.preparedFolder());
    else
        QMessageBox::critical(owner_, title_, messages_.text(50));
}

}  // namespace station
