#pragma once

#include "acquisition/DicomDatabaseImport.h"
#include "acquisition/InboxFileCopy.h"
#include "acquisition/ScannerSource.h"
#include "acquisition/XRayAcquisition.h"
#include "acquisition/widgets/FileImportCommands.h"
#include "acquisition/widgets/ScannerDialogs.h"
#include "core/ErrorReporter.h"
#include "output/widgets/TransferForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <memory>

namespace station {

class AcquisitionSession;
class CommandToolbar;
class LanguageTexts;
struct StationIdentity;

// The acquisition and file commands of the main window. X-ray starts the
// acquisition program or the scanner once a patient is current (the X-ray
// button shows "xray"; "xraygray" before, when X-ray only says why nothing
// happens, message 70). The file commands copy pictures into the inbox or
// import DICOM files into the database with the progress window. The
// scanner, its selection and its dialogs live here.
class AcquisitionCommands : public QObject {
    Q_OBJECT
public:
    static inline const QString ReadyImage = QStringLiteral("xray");
    static inline const QString NotReadyImage = QStringLiteral("xraygray");
    static constexpr int NoPatientMessage = 70;
    static constexpr int SourceMenuMessage = 47;

    // xrayToolbar: the toolbar whose "xray" button tells whether a patient is
    // current; touchButton: the touch panel's X-ray button, drawn alike.
    AcquisitionCommands(const Settings& settings, SettingsStore& store, const StationFolders& folders,
                        const Logger& logger, LanguageTexts& texts, const MessageCache& messages,
                        const StationIdentity& identity, AcquisitionSession& session, CommandToolbar& xrayToolbar,
                        QAbstractButton* touchButton, QLabel* statusPanel, QWidget* window);
    ~AcquisitionCommands() override;

    // The X-ray command.
    void acquire();
    // Draws the X-ray buttons: "xray" once a patient is current.
    void setXrayButtonImage(const QString& imageKey);
    bool isReady() const;

    // The scanner selection (at start when the scanner is the source, and from the options).
    ScannerDialogs& scannerDialogs() { return *scannerDialogs_; }
    ScannerSource& scanner() { return scanner_; }
    FileImportCommands& fileCommands() { return *fileCommands_; }
    DicomDatabaseImport& databaseImport() { return databaseImport_; }
    // The progress window of the DICOM import under way, nullptr otherwise.
    TransferForm* importProgress() const { return importProgress_; }

    // The hidden source menu: message 47, then the entry's caption is kept
    // as "Image"/"Source".
    void chooseSourceEntry(const QString& caption);

private:
    void startImportProgress(int total);
    void endImportProgress();

    const Settings& settings_;
    SettingsStore& store_;
    const Logger& logger_;
    LanguageTexts& texts_;
    const MessageCache& messages_;
    QString title_;
    CommandToolbar& xrayToolbar_;
    QPointer<QAbstractButton> touchButton_;
    QString appFolder_;
    QPointer<QLabel> statusPanel_;
    QPointer<QWidget> window_;
    std::unique_ptr<ErrorReporter> reporter_;
    ScannerSource scanner_;
    ScannerDialogs* scannerDialogs_ = nullptr;  // owned by the window
    XRayAcquisition xray_;
    InboxFileCopy inboxCopy_;
    DicomDatabaseImport databaseImport_;
    FileImportCommands* fileCommands_ = nullptr;  // owned by the window
    QPointer<TransferForm> importProgress_;
};

}  // namespace station
