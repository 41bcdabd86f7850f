#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "core/MessageCache.h"
#include "core/StationFolders.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace station {

// The File menu's export commands: the shown image as a DICOM file, and the
// ticked images by e-mail through the export dialog and the mail program.
class ExportCommands : public QObject {
    Q_OBJECT
public:
    // The mail program is installed in the station's folder; mail jobs go into its "Export" folder.
    ExportCommands(LanguageTexts& texts, const MessageCache& messages, const Logger& logger,
                   const StationFolders& folders, QString applicationTitle, QWidget* owner);

public slots:
    // A save dialog offers the image's UID + ".dcm"; Cancel writes nothing.
    // A file that could not be written is reported (message 12) and logged.
    void ExportDicom(const ToolkitImage& image);
    // Nothing happens without ticked images. Otherwise the export dialog
    // opens; a job it prepared goes to the mail program at once.
    void ExportEmail(const QStringList& tickedImagePaths);

signals:
    // After a successful DICOM export, with the file written.
    void dicomExported(const QString& path);
    // The mail program was started for the job folder.
    void mailStarted(const QString& jobFolder);

private:
    LanguageTexts& texts_;
    const MessageCache& messages_;
    const Logger& logger_;
    const StationFolders& folders_;
    QString title_;
    QPointer<QWidget> owner_;
};

}  // namespace station
