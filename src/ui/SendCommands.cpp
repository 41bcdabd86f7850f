/*
 * Runs the send command by handing images to an ArchiveSend and reacting to its signals. send
 * collects the ticked strip entries or, when there are none, the current image. The signals for
 * busy state, status text, batch start, per-image progress, batch end and archived images become,
 * in turn: the wait cursor, the status label, a TransferForm that lasts one batch, cleared send
 * marks, and a green selection frame.
 */
#include "ui/SendCommands.h"

#include "acquisition/widgets/ExposureStrip.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "output/widgets/TransferForm.h"
#include "output/widgets/TransferMessageBoxes.h"
#include "viewing/DicomImageUpdate.h"
#include "viewing/widgets/ViewerTools.h"

#include <QApplication>

namespace station {

SendCommands::SendCommands(const Settings& settings, const Logger& logger, const MessageCache& messages,
                           LanguageTexts& texts, const StationIdentity& identity, PatientDatabase& database,
                           ExposureStrip& strip, DicomViewer& viewer, ViewerTools& tools,
                           DicomImageUpdate& imageUpdate, QLabel* statusPanel, QWidget* window)
    : QObject(window), texts_(texts), logger_(logger), strip_(strip), viewer_(viewer), tools_(tools),
      statusPanel_(statusPanel), window_(window),
      dialogs_(std::make_unique<TransferMessageBoxes>(
          window, identity.ApplicationTitle, identity.ApplicationTitle + QLatin1Char(' ') + identity.VersionText))
{
    // The callback captures imageUpdate by reference, so that object must outlive send_.
    send_ = std::make_unique<ArchiveSend>(settings, logger, messages, database, *dialogs_,
                                          [&imageUpdate](ToolkitImage& image) { imageUpdate.UpdateDicomImages(image); });
    connect(send_.get(), &ArchiveSend::busyChanged, this, &SendCommands::showBusy);
    connect(send_.get(), &ArchiveSend::statusText, this, [this](const QString& text) {
        // statusPanel_ is a QPointer, so a deleted label is skipped. repaint draws the text at
        // once rather than at the next paint event.
        if (statusPanel_) {
            statusPanel_->setText(text);
            statusPanel_->repaint();
        }
    });
    connect(send_.get(), &ArchiveSend::batchStarted, this, &SendCommands::startBatch);
    connect(send_.get(), &ArchiveSend::imageDone, this, [this] {
        if (transferForm_)
            transferForm_->UpdateProgress();
    });
    connect(send_.get(), &ArchiveSend::batchFinished, this, &SendCommands::endBatch);
    connect(send_.get(), &ArchiveSend::thumbnailArchived, this, &SendCommands::untick);
    connect(send_.get(), &ArchiveSend::imageArchived, this, &SendCommands::showArchived);
}

SendCommands::~SendCommands() = default;

void SendCommands::send()
{
    // Ticked and visible, in strip order; a removed entry keeps its box but is no image any more.
    QList<ArchiveSend::TickedImage> ticked;
    const StripLayout& layout = strip_.layout();
    // The loop starts at 1, so entry 0 is never collected; the strip index i travels with each
    // path.
    for (int i = 1; i < layout.count(); ++i) {
        const StripLayout::Entry& entry = layout.entry(i);
        if (entry.visible && entry.checked && !entry.path.isEmpty())
            ticked.append({i, entry.path});
    }
    if (!ticked.isEmpty()) {
        send_->SendImage(ticked, nullptr);
        return;
    }
    // With nothing ticked, the shown image goes as a pointer to a local copy that is valid only
    // during the call. With no image either, SendImage still runs, with neither images nor a
    // pointer.
    if (tools_.hasImageToActOn()) {
        const ToolkitImage shown = tools_.CurrentImage();
        send_->SendImage({}, &shown);
    } else {
        send_->SendImage({}, nullptr);
    }
}

void SendCommands::showBusy(bool busy)
{
    // Qt's override cursors stack, so each busy=true needs a matching busy=false to restore the
    // normal cursor.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void SendCommands::startBatch(int imageCount)
{
    // The progress window lives for one batch only.
    if (!transferForm_)
        transferForm_ = new TransferForm(texts_, logger_, window_);
    // A form left over from an unfinished batch is reused rather than replaced.
    transferForm_->start(0, imageCount);
}

void SendCommands::endBatch()
{
    if (!transferForm_)
        return;
    transferForm_->finish();
    // deleteLater defers destruction to the event loop. transferForm_ is cleared at once, so
    // imageDone stops updating it and the next startBatch builds a fresh form.
    transferForm_->deleteLater();
    transferForm_ = nullptr;
}

void SendCommands::untick(int thumbnailIndex)
{
    // Unticked through the box itself, so that the strip's marks follow.
    if (QCheckBox* box = strip_.chkSend(thumbnailIndex))
        box->setChecked(false);
    // The bounds check rejects indexes outside the layout, such as 0 or count. Clearing the entry
    // itself makes the next send() skip it.
    if (thumbnailIndex >= 1 && thumbnailIndex < strip_.layout().count())
        strip_.layout().entry(thumbnailIndex).checked = false;
}

void SendCommands::showArchived(const QString& instanceUid)
{
    // Only the image on screen shows it: another archived image turns green
    // when it is shown next (its row says so).
    if (viewer_.imageCount() < 1 || viewer_.image(1).instanceUid() != instanceUid)
        return;
    const int selected = strip_.SelectedThumbnail();
    if (selected < 1 || selected >= strip_.layout().count())
        return;
    // The entry is marked archived, and the selection frame is redrawn in ArchivedFrame, pure
    // green (0, 255, 0).
    strip_.layout().entry(selected).archived = true;
    strip_.placeSelectionFrame(selected, ArchivedFrame);
}

}  // namespace station
