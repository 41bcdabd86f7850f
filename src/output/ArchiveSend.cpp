/*
 * Runs the send command: SendImage refuses to start while a send is running and picks either the
 * shown image or the ticked batch. Each image is refreshed and has its orientation made permanent,
 * then goes to StartTransfer, which sends it to every configured node and retries or reports
 * through TransferDialogs. Each network send goes through runOffThread, and each risky step runs
 * inside an ErrorGuard step, so a failure is logged and the code after it still runs. Only a store
 * on node number 1 sets archived, emits imageArchived and writes the flag to the patient database,
 * which markArchived closes again afterwards.
 */
#include "output/ArchiveSend.h"

#include "core/ErrorGuard.h"
#include "core/OffThreadCall.h"
#include "core/StationError.h"
#include "dicom_toolkit/StorageSend.h"
#include "viewing/OrientationPermanent.h"

namespace station {

namespace {

// Log sources under which ErrorGuard and logError record failures of StartTransfer and of the send
// command.
const QString TransferSource = QStringLiteral("MainForm StartTransfer");
const QString SendSource = QStringLiteral("MainForm_SendImage");
// Keys into the MessageCache texts: a failed and a successful single send, and the batch summary's
// suffix when some or all images were archived.
constexpr int FailedToSend = 8;
constexpr int SentSuccessfully = 9;
constexpr int NotAllArchived = 45;
constexpr int AllArchived = 65;

}  // namespace

ArchiveSend::ArchiveSend(const Settings& settings, const Logger& logger, const MessageCache& messages,
                         PatientDatabase& database, TransferDialogs& dialogs,
                         std::function<void(ToolkitImage&)> refreshAttributes)
    : settings_(settings), logger_(logger), messages_(messages), database_(database), dialogs_(dialogs),
      refreshAttributes_(std::move(refreshAttributes))
{
}

void ArchiveSend::debug(const QString& line) const
{
    // Debug lines are written only when the Debug setting is exactly 1.
    if (settings_.Debug == 1)
        logger_.logDebug(line);
}

void ArchiveSend::SendImage(const QList<TickedImage>& ticked, const ToolkitImage* shownImage)
{
    // A second send command while one is running is dropped, and no busy signals are emitted for
    // it.
    if (busy_)
        return;
    busy_ = true;
    emit busyChanged(true);
    // An exception escaping either path is logged under SendSource, and the lines after the step
    // still clear the status text and the busy state, so Send is not left disabled.
    ErrorGuard guard(logger_, SendSource);
    guard.step([&] {
        if (ticked.isEmpty())
            sendShown(shownImage);
        else
            sendBatch(ticked);
    });
    emit statusText(QString());
    busy_ = false;
    emit busyChanged(false);
}

ToolkitImage ArchiveSend::prepared(ToolkitImage image)
{
    // Without a refresh callback the image leaves with its own attributes.
    if (refreshAttributes_)
        refreshAttributes_(image);
    return OrientationPermanent::MakeOrientationPermanent(std::move(image), logger_);
}

void ArchiveSend::sendShown(const ToolkitImage* shownImage)
{
    // With no shown image, StartTransfer still gets null so that its debug logging of the missing
    // object runs; nothing is sent.
    if (!shownImage) {
        StartTransfer(nullptr, false);
        return;
    }
    // The refresh and orientation steps work on this local value; whether it still shares its
    // image with the shown one is checked below.
    ToolkitImage image = *shownImage;
    if (refreshAttributes_)
        refreshAttributes_(image);
    debug(QStringLiteral("Preparing 1 image for send"));
    image = OrientationPermanent::MakeOrientationPermanent(std::move(image), logger_);
    // The viewer keeps drawing the image on screen: the send works on a copy.
    const ToolkitImage copy = image.isSameImage(*shownImage) ? image.clone() : image;
    StartTransfer(&copy, false);
}

void ArchiveSend::sendBatch(const QList<TickedImage>& ticked)
{
    const int count = int(ticked.size());
    emit batchStarted(count);
    debug(QStringLiteral("Preparing %1 image(s) for send").arg(count));
    // Counts the images node 1 stored. The summary compares it with count: 2 of 3 gives "2 / 3 "
    // plus the NotAllArchived text.
    int archived = 0;
    ErrorGuard guard(logger_, SendSource);
    for (const TickedImage& entry : ticked) {
        // Starts with proceed true and archived false, so an image whose read or preparation
        // throws counts as not archived and the batch goes on.
        TransferResult result;
        // An image that cannot be read is logged and counted as not sent; its
        // box stays ticked and the others still go.
        guard.step([&] {
            const ToolkitImage image = prepared(ToolkitImage::readDicom(entry.filePath));
            result = StartTransfer(&image, true);
        });
        if (result.archived) {
            ++archived;
            emit thumbnailArchived(entry.thumbnailIndex);
        }
        // Emitted for every image, sent or not, so the progress window reaches count unless the
        // batch is cancelled.
        emit imageDone();
        // proceed is false only after the user cancelled a retry; the remaining images are
        // skipped, but batchFinished and the summary still follow.
        if (!result.proceed)
            break;
    }
    emit batchFinished();
    dialogs_.showSummary(QStringLiteral("%1 / %2 %3")
                             .arg(archived)
                             .arg(count)
                             .arg(messages_.text(archived == count ? AllArchived : NotAllArchived)));
}

StorageOutcome ArchiveSend::sendToNode(const ToolkitImage& image, const ArchiveNode& node)
{
    // The timeouts are read from the settings on each send, so a changed setting applies to the
    // next node.
    const NetworkTimeouts timeouts = NetworkTimeouts::fromSettings(settings_);
    // The lambda captures by reference; that works because the call returns the outcome only once
    // the send is done.
    return runOffThread([&] { return StorageSend::send(image, node.peer, timeouts); });
}

ArchiveSend::TransferResult ArchiveSend::StartTransfer(const ToolkitImage* image, bool batch)
{
    TransferResult result;
    ErrorGuard guard(logger_, TransferSource);
    // A null image returns the default result (proceed, not archived); the error is logged only in
    // debug mode.
    if (!image) {
        if (settings_.Debug == 1) {
            logger_.logError(-1, QStringLiteral("DICOM object variable not set!"), QStringLiteral("StartTransfer"));
            debug(QStringLiteral("DICOM object variable not set!"));
        }
        return result;
    }
    QString uid, patientName;
    // If reading the UID or the patient name throws, the failure is logged and the send goes ahead
    // with empty texts.
    guard.step([&] {
        uid = image->instanceUid();
        patientName = image->patientName();
    });
    // The node list is read once per image. Each retry round sends to every node again, including
    // nodes that stored the image in an earlier round.
    const QList<ArchiveNode> nodes = ArchiveNodes::configured(settings_);
    // Kept across retry rounds, so a store on node 1 in any round counts.
    bool firstNodeStored = false;
    for (;;) {
        QString failureText;
        debug(QStringLiteral("Start sending of image %1 (%2)").arg(uid, patientName));
        for (const ArchiveNode& node : nodes) {
            const QString& title = node.peer.calledAeTitle;
            // Only node 3's status text also shows the image UID.
            emit statusText(node.number == 3 ? QStringLiteral("Sending image (%1) to %2 ... please wait!").arg(uid, title)
                                             : QStringLiteral("Sending image to %1 ... please wait!").arg(title));
            debug(QStringLiteral("Sending image to ") + title);
            StorageOutcome outcome;
            // Preset to NetworkError: an exception inside sendToNode leaves outcome untouched, so
            // it counts as a failed store.
            outcome.result = StationError::NetworkError;
            guard.step([&] { outcome = sendToNode(*image, node); });
            if (outcome.stored()) {
                debug(QStringLiteral("OK"));
                if (node.number == 1)
                    firstNodeStored = true;
            } else {
                debug(QStringLiteral("FAILED"));
                logger_.logError(outcome.result, outcome.description, TransferSource);
                // Collects the failed nodes: the FailedToSend text once, then each failed AE title
                // on its own CR LF line, e.g. text, NODE2, NODE3.
                if (failureText.isEmpty())
                    failureText = messages_.text(FailedToSend);
                failureText += QStringLiteral("\r\n") + title;
            }
        }
        // Every node stored the image. A single send shows a success dialog; a batch stays silent
        // and reports once in its summary.
        if (failureText.isEmpty()) {
            if (!batch)
                dialogs_.showSuccess(messages_.text(SentSuccessfully));
            break;
        }
        // A single send reports the failure once and never retries.
        if (!batch) {
            dialogs_.showFailure(failureText);
            break;
        }
        // In a batch, any answer but Cancel loops and resends this image to every node. Cancel
        // returns at once, before the archived marking, even if node 1 stored the image in an
        // earlier round.
        if (dialogs_.askRetry(failureText) == TransferDialogs::Choice::Cancel) {
            result.proceed = false;
            return result;
        }
    }
    if (firstNodeStored) {
        result.archived = true;
        emit imageArchived(uid);
        markArchived(uid);
    }
    return result;
}

void ArchiveSend::markArchived(const QString& instanceUid)
{
    ErrorGuard guard(logger_, TransferSource);
    guard.step([&] {
        // Opened only when closed, but closed after every mark, whether it was opened here or not.
        if (!database_.isOpen())
            database_.OpenPatientDatabase();
        database_.markArchived(instanceUid);
    });
    // Outside the guarded step, so the database is closed even when marking threw.
    database_.ClosePatientDatabase();
}

}  // namespace station
