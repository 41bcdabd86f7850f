#pragma once

#include "acquisition/DicomDatabaseImport.h"
#include "acquisition/FileSelection.h"
#include "acquisition/InboxFileCopy.h"
#include "core/ErrorReporter.h"
#include "core/Logger.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace station {

// The file commands of the main window: "Import"/"Picture..." (OpenImage),
// the hidden "Open ..." (copies under their own names) and the hidden
// "DICOM Image..." (straight into the database). Each asks for files, shows
// what it does in the status bar's first panel, and reports a failure as
// "Error #n: text" with a log line. Files copied before a failure stay in
// the inbox.
class FileImportCommands : public QObject {
    Q_OBJECT
public:
    // The file dialog filters, "description|patterns|..." as they have always
    // been written.
    static inline const QString OpenImageFilter = QStringLiteral(
        "All supported formats|*.jpg;*.jpeg;*.tif;*.tiff;*.bmp;*.dcm|JPEG (*.jpg; *.jpeg)|*.jpg;*.jpeg|"
        "TIFF (*.tif; *.tiff)|*.tif;*.tiff|Windows Bitmap (*.bmp)|*.bmp|Dicom (*.dcm)|*.dcm");
    static inline const QString OpenFilesFilter = QStringLiteral(
        "All Formats|*.jpg;*.bmp;*.tif;*.dcm;*.raw|DICOM Image (*.dcm)|*.dcm|JPEG (*.jpg)|*.jpg|Varian RAW (*.raw)|*.raw|"
        "Windows Bitmap (*.bmp)|*.bmp");
    static inline const QString ImportDicomFilter = QStringLiteral("DICOM Image (*.dcm)|*.dcm|All Files (*.*)|*.*");

    // Such a filter as a file dialog takes it: "description (patterns)" entries.
    static QString dialogFilter(const QString& filter);

    FileImportCommands(InboxFileCopy& inbox, DicomDatabaseImport& database, const Logger& logger, ErrorReporter& reporter,
                       QWidget* owner);

    // Asks for files: the filter, the folder to start in; the chosen paths
    // (none when cancelled). A file dialog unless a test replaces it.
    std::function<QStringList(const QString& filter, const QString& folder)> chooseFiles;

    const FileSelection& selection() const { return selection_; }

    // cmdImport, mnuPic: the chosen files into the inbox.
    void OpenImage(const QString& path = QString());
    // mnuFileOpen: the chosen files into the inbox under their own names.
    void openFilesUnderOwnNames();
    // mnuFileImportDicom: the chosen DICOM files into the database.
    void importDicomFiles();

signals:
    // The status bar's first panel.
    void statusText(const QString& text);

private:
    bool choose(const QString& filter);
    void setWaitCursor(bool waiting);

    InboxFileCopy& inbox_;
    DicomDatabaseImport& database_;
    const Logger& logger_;
    ErrorReporter& reporter_;
    QPointer<QWidget> owner_;
    FileSelection selection_;
    QString folder_;
    bool waiting_ = false;
};

}  // namespace station
