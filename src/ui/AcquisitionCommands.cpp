/*
 * Gathers the main window's X-ray and import commands on one QObject parented to the window. The
 * constructor builds the scanner, acquisition, inbox copy and database import as members. It then
 * creates the scanner dialogs and file commands as children of the window. It also relays their
 * signals: status text goes to the status panel, and the import's start, per-file and finish
 * signals drive a progress window. acquire decides whether a patient is current by reading back
 * the toolbar image that setXrayButtonImage draws.
 */
#include "ui/AcquisitionCommands.h"

#include "acquisition/AcquisitionSession.h"
#include "core/LanguageTexts.h"
#include "core/StationIdentity.h"
#include "core/widgets/MessageBoxReporter.h"
#include "output/widgets/TransferForm.h"
#include "ui/CommandToolbar.h"
#include "ui/StationIcons.h"

#include <QMessageBox>

namespace station {

// Members are initialised in declaration order, not in the order of this list. xray_ takes
// scanner_, so scanner_ must stay declared before xray_ in the header.
AcquisitionCommands::AcquisitionCommands(const Settings& settings, SettingsStore& store, const StationFolders& folders,
                                         const Logger& logger, LanguageTexts& texts, const MessageCache& messages,
                                         const StationIdentity& identity, AcquisitionSession& session,
                                         CommandToolbar& xrayToolbar, QAbstractButton* touchButton,
                                         QLabel* statusPanel, QWidget* window)
    : QObject(window), settings_(settings), store_(store), logger_(logger), texts_(texts), messages_(messages),
      title_(identity.ApplicationTitle), xrayToolbar_(xrayToolbar), touchButton_(touchButton),
      appFolder_(folders.appFolder()), statusPanel_(statusPanel), window_(window),
      reporter_(std::make_unique<MessageBoxReporter>(window, identity.ApplicationTitle)), scanner_(store, logger),
      xray_(settings, folders, logger, scanner_), inboxCopy_(logger, folders.scanFolder()),
      databaseImport_(settings, logger, session.patients, session.images)
{
    scannerDialogs_ = new ScannerDialogs(scanner_, texts, logger, *reporter_, window);
    fileCommands_ = new FileImportCommands(inboxCopy_, databaseImport_, logger, *reporter_, window);
    // A status text that arrives after the panel is gone is dropped through the QPointer check.
    // repaint draws the text at once instead of waiting for the event loop.
    connect(fileCommands_, &FileImportCommands::statusText, this, [this](const QString& text) {
        if (statusPanel_) {
            statusPanel_->setText(text);
            statusPanel_->repaint();
        }
    });
    connect(&databaseImport_, &DicomDatabaseImport::importStarted, this, &AcquisitionCommands::startImportProgress);
    // A fileImported signal that arrives with no progress window open is ignored.
    connect(&databaseImport_, &DicomDatabaseImport::fileImported, this, [this] {
        if (importProgress_)
            importProgress_->UpdateProgress();
    });
    connect(&databaseImport_, &DicomDatabaseImport::importFinished, this, &AcquisitionCommands::endImportProgress);
}

AcquisitionCommands::~AcquisitionCommands() = default;

// Readiness is exactly "the image key equals ReadyImage". Any other key, NotReadyImage included,
// counts as not ready.
bool AcquisitionCommands::isReady() const { return xrayToolbar_.buttonImage(QStringLiteral("xray")) == ReadyImage; }

void AcquisitionCommands::setXrayButtonImage(const QString& imageKey)
{
    xrayToolbar_.setButtonImage(QStringLiteral("xray"), imageKey);
    if (touchButton_)
        touchButton_->setIcon(StationIcons::icon(appFolder_, imageKey));
}

void AcquisitionCommands::acquire()
{
    // The grey button: no patient yet, so no study an image could join.
    if (!isReady()) {
        QString text;
        {
            // The braces end the batch before the modal warning box runs.
            LanguageTexts::Batch batch(texts_);
            text = texts_.MessageText(NoPatientMessage);
        }
        QMessageBox::warning(window_, title_, text);
        return;
    }
    // What it started reports its own failures (log line, error box); a
    // press while a scan runs does nothing.
    xray_.acquire();
}

void AcquisitionCommands::chooseSourceEntry(const QString& caption)
{
    // The caption is stored after the box closes, however the user dismisses it.
    QMessageBox::warning(window_, title_, messages_.text(SourceMenuMessage));
    store_.setText(QStringLiteral("Image"), QStringLiteral("Source"), caption);
}

void AcquisitionCommands::startImportProgress(int total)
{
    // One window is reused until endImportProgress. The cancel connection is made only when the
    // window is created, so repeated starts do not stack duplicate cancel connections.
    if (!importProgress_) {
        importProgress_ = new TransferForm(texts_, logger_, window_);
        // Between two files: what was imported stays.
        connect(importProgress_, &TransferForm::cancelRequested, &databaseImport_, &DicomDatabaseImport::cancel);
    }
    importProgress_->setCaption(QStringLiteral("Import"));
    importProgress_->setCancellable(true);
    // The range is 0 to total; each fileImported signal advances it through UpdateProgress.
    importProgress_->start(0, total);
    if (window_)
        window_->repaint();
}

void AcquisitionCommands::endImportProgress()
{
    if (!importProgress_)
        return;
    importProgress_->finish();
    // deleteLater is used because this runs from the import's own finished signal. Clearing the
    // pointer right away makes importProgress() return nullptr and lets the next import build a
    // new window.
    importProgress_->deleteLater();
    importProgress_ = nullptr;
}

}  // namespace station
