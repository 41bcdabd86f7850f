/*
 * A DICOM storage receiver. A listener thread polls the network and reads each association request
 * itself, then hands every accepted association to a detached thread. That thread negotiates
 * verification and storage contexts, answers C-ECHO, writes each C-STORE data set into the inbox
 * store and emits imageReceived with the stored path. The service, the listener and the
 * association threads all share one reference-counted Shared object, whose mutex guards the
 * settings, the network and the count of running associations. Settings are copied under that
 * mutex when an association or a store begins, so later changes only affect later ones.
 */
#include "dicom_toolkit/StorageService.h"

#include "core/StationError.h"
#include "dicom_toolkit/internal/Association.h"
#include "dicom_toolkit/internal/InboxStore.h"
#include "dicom_toolkit/internal/ReceivingContexts.h"

#include <dcmtk/dcmnet/diutil.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace station {

using toolkit::InboxStore;

namespace {

// Offered to callers as the largest PDU this side receives.
constexpr long MaxReceivePdu = 116794;  // large PDUs: fewer pieces per image
// How often waiting threads look whether the service is stopping, in seconds.
constexpr int PollSeconds = 1;
// How long a new connection may take to send its association request.
constexpr int RequestSeconds = 3;

}  // namespace

struct StorageService::Shared : std::enable_shared_from_this<StorageService::Shared> {
    Shared(QString inbox, const Logger& log) : store(std::move(inbox), log), logger(log) {}

    InboxStore store;
    const Logger& logger;
    // Set by the constructor; when null, received images are stored but no signal is emitted.
    StorageService* owner = nullptr;

    // Guards timeouts, maxAssociations, maxImageBytes, port, network, listener, running and the
    // allEnded wait; stopping is atomic so the loops can read it without the lock.
    mutable std::mutex mutex;
    NetworkTimeouts timeouts;
    int maxAssociations = 8;
    qint64 maxImageBytes = DefaultMaxImageBytes;
    int port = 0;
    // Created by listen and dropped by stop, only after the listener has joined and running is
    // zero.
    T_ASC_Network* network = nullptr;
    std::thread listener;
    int running = 0;  // associations in progress, each on a detached thread
    // Notified by the thread that lowers running to zero; stop waits on it.
    std::condition_variable allEnded;
    std::atomic<bool> stopping{false};

    void accept();
    void serve(T_ASC_Association* association);
    void handleStore(T_ASC_Association* association, T_DIMSE_Message& message, T_ASC_PresentationContextID context,
                     const QString& callingAe);
    void log(int number, const QString& text) const
    {
        logger.logError(number, text, QStringLiteral("dcmServer ImageReceivedAsync"));
    }
};

namespace {

// Only the calling title is requested; the zeroed buffer stays terminated, and padding spaces are
// trimmed.
QString callingAeOf(T_ASC_Association* association)
{
    DIC_AE calling = {};
    ASC_getAPTitles(association->params, calling, sizeof(calling), nullptr, 0, nullptr, 0);
    return QString::fromLatin1(calling).trimmed();
}

// Accepts every proposed context the service handles; the rest are refused.
OFCondition negotiate(T_ASC_Association* association)
{
    // Verification is accepted with its own syntaxes first; the storage classes are tried only if
    // that succeeded.
    static const char* verification[] = {UID_VerificationSOPClass};
    OFCondition result = ASC_acceptContextsWithPreferredTransferSyntaxes(
        association->params, verification, 1, const_cast<const char**>(toolkit::VerificationTransferSyntaxes),
        int(std::size(toolkit::VerificationTransferSyntaxes)));
    if (result.good())
        result = ASC_acceptContextsWithPreferredTransferSyntaxes(
            association->params, const_cast<const char**>(toolkit::ReceivedStorageClasses),
            int(std::size(toolkit::ReceivedStorageClasses)), const_cast<const char**>(toolkit::ReceivedTransferSyntaxes),
            int(std::size(toolkit::ReceivedTransferSyntaxes)));
    return result;
}

void reject(T_ASC_Association* association, T_ASC_RejectParametersReason reason)
{
    // A transient rejection tells the caller it may try again later.
    T_ASC_RejectParameters parameters = {ASC_RESULT_REJECTEDTRANSIENT, ASC_SOURCE_SERVICEPROVIDER_PRESENTATION_RELATED,
                                         reason};
    ASC_rejectAssociation(association, &parameters);
}

// After this the pointer must not be used again.
void drop(T_ASC_Association*& association)
{
    ASC_dropSCPAssociation(association);
    ASC_destroyAssociation(&association);
}

}  // namespace

void StorageService::Shared::accept()
{
    toolkit::SigpipeBlock sigpipe;
    while (!stopping) {
        // Returns after at most PollSeconds, so stopping is checked at least once a second.
        if (!ASC_associationWaiting(network, PollSeconds))
            continue;
        // The wake-up connection made by stop arrives here and is never read.
        if (stopping)
            break;
        T_ASC_Association* association = nullptr;
        // Copied under the lock, so a concurrent setTimeouts cannot tear the value.
        const NetworkTimeouts limits = [this] {
            std::lock_guard lock(mutex);
            return timeouts;
        }();
        // The request is read here, before the association gets a thread of
        // its own: a caller that connects and stays silent holds the door
        // (and a stop) only briefly. Every real sender asks at once.
        const OFCondition received =
            ASC_receiveAssociation(network, &association, MaxReceivePdu, nullptr, nullptr, OFFalse, DUL_NOBLOCK,
                                   std::min(limits.associationSeconds, RequestSeconds));
        // A silent caller fails here after min(associationSeconds, 3) seconds, for example 3 s
        // when associationSeconds is 30.
        if (received.bad() || stopping) {
            if (association)
                drop(association);
            continue;
        }
        std::unique_lock lock(mutex);
        // With maxAssociations 8 and 8 running, a ninth request is logged and rejected as
        // exceeding the local limit. The check and the increment share the lock that ending
        // threads take to decrement.
        if (running >= maxAssociations) {
            const int count = running;
            lock.unlock();
            log(StationError::Explanatory, QStringLiteral("Association from %1 rejected: %2 associations in progress")
                                               .arg(callingAeOf(association))
                                               .arg(count));
            reject(association, ASC_REASON_SP_PRES_LOCALLIMITEXCEEDED);
            drop(association);
            continue;
        }
        ++running;
        lock.unlock();
        // The thread holds its own shared_ptr, so Shared lives until the last association ends. It
        // decrements running only after serve returns.
        std::thread([self = shared_from_this(), association] {
            self->serve(association);
            std::lock_guard ended(self->mutex);
            if (--self->running == 0)
                self->allEnded.notify_all();
        }).detach();
    }
}

void StorageService::Shared::serve(T_ASC_Association* association)
{
    toolkit::SigpipeBlock sigpipe;
    const NetworkTimeouts limits = [this] {
        std::lock_guard lock(mutex);
        return timeouts;
    }();
    const QString calling = callingAeOf(association);
    // A failed negotiation, or one in which no proposed context was accepted, is rejected as
    // temporary congestion.
    if (negotiate(association).bad() || ASC_countAcceptedPresentationContexts(association->params) == 0) {
        reject(association, ASC_REASON_SP_PRES_TEMPORARYCONGESTION);
        drop(association);
        return;
    }
    if (ASC_acknowledgeAssociation(association).bad()) {
        drop(association);
        return;
    }
    toolkit::tuneSocket(association, limits);
    // Counts consecutive empty polls; with dimseSeconds 30 and PollSeconds 1, a silent peer is
    // aborted after 30 polls.
    int idleSeconds = 0;
    for (;;) {
        T_ASC_PresentationContextID context = 0;
        T_DIMSE_Message message{};
        const OFCondition received =
            DIMSE_receiveCommand(association, DIMSE_NONBLOCKING, PollSeconds, &context, &message, nullptr);
        if (received == DIMSE_NODATAAVAILABLE) {
            idleSeconds += PollSeconds;
            if (stopping || idleSeconds >= limits.dimseSeconds) {
                ASC_abortAssociation(association);
                break;
            }
            continue;
        }
        idleSeconds = 0;
        // An orderly release is acknowledged rather than aborted.
        if (received == DUL_PEERREQUESTEDRELEASE) {
            ASC_acknowledgeRelease(association);
            break;
        }
        if (received.bad())
            break;  // aborted or broken by the peer
        if (message.CommandField == DIMSE_C_ECHO_RQ) {
            DIMSE_sendEchoResponse(association, context, &message.msg.CEchoRQ, STATUS_Success, nullptr);
        } else if (message.CommandField == DIMSE_C_STORE_RQ) {
            handleStore(association, message, context, calling);
        } else {
            log(StationError::Explanatory,
                QStringLiteral("Association from %1 aborted: DIMSE command 0x%2 is not handled")
                    .arg(calling)
                    .arg(unsigned(message.CommandField), 4, 16, QLatin1Char('0')));
            ASC_abortAssociation(association);
            break;
        }
        // Checked after every command, so a stop waits for at most the command in progress.
        if (stopping) {
            ASC_abortAssociation(association);
            break;
        }
    }
    // Every exit from the loop ends here, after an abort, a release or a peer failure.
    drop(association);
}

namespace {

// Carried through DIMSE_storeProvider's user pointer to storeProgress; path is filled by the
// store, and tooLarge latches after the first abort.
struct StoreCall {
    const InboxStore* store;
    QString calling;
    T_ASC_Association* association;
    qint64 maxBytes;
    QString path;
    bool tooLarge = false;
};

void storeProgress(void* data, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ* request, char*,
                   DcmDataset** dataset, T_DIMSE_C_StoreRSP* response, DcmDataset**)
{
    auto* call = static_cast<StoreCall*>(data);
    // progressBytes is the running total received; with maxBytes 1024 the first callback past 1024
    // aborts, and only once.
    if (progress->state == DIMSE_StoreProgressing && progress->progressBytes > call->maxBytes && !call->tooLarge) {
        // A data set is received into memory whole; one larger than any
        // image the station can show ends the association before it can
        // exhaust the memory.
        call->tooLarge = true;
        ASC_abortAssociation(call->association);
        return;
    }
    // Only a complete data set is stored, and never one whose association was aborted.
    if (progress->state != DIMSE_StoreEnd || call->tooLarge)
        return;
    // The response carries what the command announced, never a rewritten UID.
    response->DimseStatus = call->store->store(dataset ? *dataset : nullptr, *request, call->calling, &call->path);
}

}  // namespace

void StorageService::Shared::handleStore(T_ASC_Association* association, T_DIMSE_Message& message,
                                         T_ASC_PresentationContextID context, const QString& calling)
{
    // Read once per store, under the lock.
    const auto [dimseSeconds, maxBytes] = [this] {
        std::lock_guard lock(mutex);
        return std::pair(timeouts.dimseSeconds, maxImageBytes);
    }();
    StoreCall call{&store, calling, association, maxBytes, {}};
    DcmDataset* dataset = nullptr;
    const OFCondition result = DIMSE_storeProvider(association, context, &message.msg.CStoreRQ, nullptr, OFFalse,
                                                   &dataset, storeProgress, &call, DIMSE_NONBLOCKING, dimseSeconds);
    // Freed here whatever the outcome; the store sees the data set only inside storeProgress.
    delete dataset;
    // An oversized data set is logged as out of memory instead of as a failed receive.
    if (call.tooLarge) {
        log(StationError::OutOfMemory, QStringLiteral("Receiving %1 from %2 aborted: the data set is larger than %3 bytes")
                                           .arg(QString::fromLatin1(message.msg.CStoreRQ.AffectedSOPInstanceUID).left(64),
                                                calling)
                                           .arg(maxBytes));
        return;
    }
    if (result.bad()) {
        log(StationError::AssociationAborted,
            QStringLiteral("Receiving %1 from %2 failed: %3")
                .arg(QString::fromLatin1(message.msg.CStoreRQ.AffectedSOPInstanceUID).left(64), calling,
                     toolkit::conditionText(result)));
        return;
    }
    // An empty path means no file was written, so no signal is sent.
    if (!call.path.isEmpty() && owner)
        emit owner->imageReceived(call.path, QString::fromLatin1(message.msg.CStoreRQ.AffectedSOPInstanceUID).trimmed(),
                                  calling);
}

StorageService::StorageService(QString inboxFolder, const Logger& logger, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>(std::move(inboxFolder), logger))
{
    // Lets handleStore emit imageReceived on this object.
    shared_->owner = this;
}

StorageService::~StorageService()
{
    // Blocks until the listener and every association thread have ended.
    stop();
}

void StorageService::listen(int port)
{
    // Out-of-range ports are refused before the network is touched.
    if (port < 1 || port > 65535)
        throw StationError(StationError::ListenFailed,
                           QStringLiteral("The storage service cannot listen on port %1").arg(port));
    toolkit::ensureNetworkReady();
    // Listening again on the current port does nothing.
    if (isListening() && this->port() == port)
        return;
    // The new port is bound before the old one is given up: a port that
    // cannot be used leaves the service listening where it was.
    T_ASC_Network* network = nullptr;
    const int associationSeconds = [this] {
        std::lock_guard lock(shared_->mutex);
        return shared_->timeouts.associationSeconds;
    }();
    // Binds the new port while the old listener is still running.
    const OFCondition result = ASC_initializeNetwork(NET_ACCEPTOR, port, associationSeconds, &network);
    if (result.bad())
        throw StationError(StationError::ListenFailed,
                           QStringLiteral("The storage service cannot listen on port %1: %2")
                               .arg(port)
                               .arg(toolkit::conditionText(result).replace(QLatin1Char('\n'), QLatin1String(": "))));
    toolkit::closeOnExec(network);
    // The old listener and its associations are fully ended before the new network is installed.
    stop();
    std::lock_guard lock(shared_->mutex);
    shared_->network = network;
    shared_->port = port;
    // Cleared before the new listener starts, or it would leave at once.
    shared_->stopping = false;
    shared_->listener = std::thread([shared = shared_] { shared->accept(); });
}

void StorageService::stop()
{
    std::thread listener;
    int port = 0;
    {
        std::lock_guard lock(shared_->mutex);
        // Not listening: nothing to stop, so return at once.
        if (!shared_->listener.joinable())
            return;
        shared_->stopping = true;
        port = shared_->port;
        listener = std::move(shared_->listener);
    }
    // A connection of its own wakes the listener at once.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::close(s);
    listener.join();
    std::unique_lock lock(shared_->mutex);
    // Association threads notice stopping within one poll and abort, so this wait is short.
    shared_->allEnded.wait(lock, [this] { return shared_->running == 0; });
    // Dropped only now, once no thread can use it.
    ASC_dropNetwork(&shared_->network);
    shared_->port = 0;
}

bool StorageService::isListening() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->listener.joinable();
}

int StorageService::port() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->port;
}

void StorageService::setTimeouts(const NetworkTimeouts& timeouts)
{
    std::lock_guard lock(shared_->mutex);
    // Stored in bounded form; associations already running keep the values they copied.
    shared_->timeouts = timeouts.bounded();
}

void StorageService::setMaxImageBytes(qint64 bytes)
{
    std::lock_guard lock(shared_->mutex);
    // Never below 1024 bytes; setMaxImageBytes(0) gives 1024.
    shared_->maxImageBytes = std::max<qint64>(bytes, 1024);
}

void StorageService::setMaxAssociations(int count)
{
    std::lock_guard lock(shared_->mutex);
    // At least one association is always allowed.
    shared_->maxAssociations = std::max(count, 1);
}

}  // namespace station
