/*
 * Opens DICOM associations as requester through DCMTK, turns DCMTK conditions into numbered
 * StationErrors, and tunes the sockets involved. The Association constructor initialises the
 * network, proposes contexts, requests the association and tightens its socket; on any failure it
 * frees what it created and throws. check, release and abort each end with both handles null, so
 * the destructor's abort is then a no-op. SigpipeBlock keeps a broken connection from killing the
 * process while a thread writes to it.
 */
#include "dicom_toolkit/internal/Association.h"

#include "core/StationError.h"

#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dulstruc.h>

#include <fcntl.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <pthread.h>

namespace station::toolkit {

namespace {

// The maximum PDU this side receives; larger than DCMTK's 16 KiB default so
// that answers and received images come in fewer pieces.
constexpr long MaxReceivePdu = 65536;

// The station's own lines in the DICOM log, beside DCMTK's.
OFLogger& networkLog()
{
    static OFLogger logger = OFLog::getLogger("dcmtk.dcmnet.station");
    return logger;
}

// DCMTK condition texts may span lines; they are joined into one line for messages.
QString text(const OFCondition& condition)
{
    return QString::fromLocal8Bit(condition.text()).replace(QLatin1Char('\n'), QLatin1String(": "));
}

// DCMTK reports connection failures as text holding strerror() in the
// current locale; the same call gives the text to look for.
bool mentions(const OFCondition& condition, int error)
{
    char buffer[256];
    const char* message = OFStandard::strerror(error, buffer, sizeof(buffer));
    // An empty strerror text would match every condition, so it counts as no match.
    return message && *message && std::strstr(condition.text(), message) != nullptr;
}

}  // namespace

// Only the calling thread's mask changes. Whether SIGPIPE was already blocked is remembered so the
// destructor can leave such a caller untouched.
SigpipeBlock::SigpipeBlock()
{
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &block, &previous_);
    wasBlocked_ = sigismember(&previous_, SIGPIPE) == 1;
}

// A SIGPIPE raised while blocked stays pending and would be delivered when the mask is restored.
// It is consumed first with a zero wait, retrying after EINTR.
SigpipeBlock::~SigpipeBlock()
{
    if (wasBlocked_)
        return;
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, SIGPIPE);
        const timespec now{0, 0};
        while (sigtimedwait(&only, nullptr, &now) == -1 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void ensureNetworkReady()
{
    ensureDcmtkReady();
    quietConsoleLog();
}

std::vector<std::string> Association::uncompressedSyntaxes()
{
    // Explicit little endian is listed before implicit, so it is proposed first.
    return {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax};
}

// The first matching case wins. Unknown hosts and unreachable networks are checked before timeouts
// and refusals, and anything unmatched stays NetworkError ("network failure"). The error is logged
// and returned, not thrown; callers throw it.
StationError networkError(const OFCondition& condition, const DicomPeer& peer, const QString& step)
{
    int number = StationError::NetworkError;
    QString what;
    if (condition == DUL_ASSOCIATIONREJECTED) {
        number = StationError::AssociationRejected;
        what = QStringLiteral("association rejected");
    } else if (condition.code() == DULC_UNKNOWNHOST || mentions(condition, EHOSTUNREACH)
               || mentions(condition, ENETUNREACH)) {
        number = StationError::HostUnreachable;
        what = QStringLiteral("host unreachable");
    } else if (std::strstr(condition.text(), "(Timeout)") != nullptr || mentions(condition, ETIMEDOUT)) {
        number = StationError::ConnectTimeout;
        what = QStringLiteral("no connection within the connect timeout");
    } else if (mentions(condition, ECONNREFUSED)) {
        number = StationError::ConnectionRefused;
        what = QStringLiteral("connection refused");
    } else if (condition == DUL_READTIMEOUT || std::strstr(condition.text(), "ARTIM") != nullptr) {
        number = StationError::AssociationTimeout;
        what = QStringLiteral("no answer within the association timeout");
    } else if (condition == DIMSE_NODATAAVAILABLE) {
        number = StationError::DimseTimeout;
        what = QStringLiteral("no answer within the DIMSE timeout");
    } else if (condition == DUL_PEERABORTEDASSOCIATION || condition == DUL_NETWORKCLOSED
               || condition == DUL_PEERREQUESTEDRELEASE || condition == DIMSE_READPDVFAILED
               || condition == DIMSE_RECEIVEFAILED || condition == DIMSE_SENDFAILED
               || condition.code() == DULC_TCPIOERROR) {
        number = StationError::AssociationAborted;
        what = QStringLiteral("association aborted or connection closed");
    } else {
        what = QStringLiteral("network failure");
    }
    StationError error(number, QStringLiteral("DICOM %1 with %2: %3 (%4)").arg(step, peer.describe(), what, text(condition)));
    OFLOG_ERROR(networkLog(), error.description().toLocal8Bit().constData());
    return error;
}

namespace {

// DCMTK keeps the socket of a connection to its subclasses; a member pointer
// formed in a subclass reads it without touching the connection otherwise.
struct SocketOf : DcmTransportConnection {
    // getSocket is protected. Taking its address inside a derived class gives a pointer to a
    // member of DcmTransportConnection, which can then be called on any connection.
    static DcmNativeSocketType of(DcmTransportConnection& connection)
    {
        DcmNativeSocketType (DcmTransportConnection::*get)() = &SocketOf::getSocket;
        return (connection.*get)();
    }
};

}  // namespace

void tuneSocket(T_ASC_Association* association, const NetworkTimeouts& timeouts)
{
    if (!association || !association->DULassociation)
        return;
    DcmTransportConnection* connection = DUL_getTransportConnection(association->DULassociation);
    if (!connection)
        return;
    const int socket = SocketOf::of(*connection);
    // Close-on-exec keeps the socket from leaking into child processes.
    fcntl(socket, F_SETFD, fcntl(socket, F_GETFD) | FD_CLOEXEC);
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    const NetworkTimeouts bounded = timeouts.bounded();
    // Sends and receives are limited to the longer of the two timeouts: association 30 and DIMSE
    // 60 give 60 seconds.
    const timeval limit{std::max(bounded.associationSeconds, bounded.dimseSeconds), 0};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
}

void closeOnExec(T_ASC_Network* network)
{
    if (!network || !network->network)
        return;
    // The listen socket is read from DCMTK's network structure. A negative value means there is no
    // socket, and it is skipped.
    const int socket = static_cast<PRIVATE_NETWORKKEY*>(network->network)->networkSpecific.TCP.listenSocket;
    if (socket >= 0)
        fcntl(socket, F_SETFD, fcntl(socket, F_GETFD) | FD_CLOEXEC);
}

Association::Association(const DicomPeer& peer, const NetworkTimeouts& timeouts,
                         const std::vector<Context>& contexts, const QString& operation)
    : peer_(peer), timeouts_(timeouts.bounded()), operation_(operation)
{
    peer_.check();
    ensureNetworkReady();
    const QString step = operation_ + QStringLiteral(" association request");
    // The connect timeout is a DCMTK global; every association of the station
    // uses the same settings, so concurrent requests agree on it.
    dcmConnectionTimeout.set(Sint32(timeouts_.connectSeconds));
    OFCondition result = ASC_initializeNetwork(NET_REQUESTOR, 0, timeouts_.associationSeconds, &network_);
    if (result.bad())
        throw networkError(result, peer_, step);

    T_ASC_Parameters* params = nullptr;
    result = ASC_createAssociationParameters(&params, MaxReceivePdu);
    if (result.bad())
        throw networkError(result, peer_, step);
    const QByteArray calling = peer_.callingAeTitle.trimmed().toLatin1();
    const QByteArray called = peer_.calledAeTitle.trimmed().toLatin1();
    const QByteArray address = QStringLiteral("%1:%2").arg(peer_.host.trimmed()).arg(peer_.port).toLatin1();
    // If gethostname fails, "localhost" remains. The buffer is zero-filled and one byte is held
    // back, so the name always ends in a null.
    char localHost[256] = "localhost";
    gethostname(localHost, sizeof(localHost) - 1);
    ASC_setAPTitles(params, calling.constData(), called.constData(), nullptr);
    ASC_setPresentationAddresses(params, localHost, address.constData());

    OFLOG_INFO(networkLog(), "Requesting association with " << peer_.describe().toLocal8Bit().constData() << " for "
                                                            << operation_.toLocal8Bit().constData());
    // Presentation context IDs must be odd, so the contexts are numbered 1, 3, 5 and so on, in the
    // order given.
    T_ASC_PresentationContextID id = 1;
    for (const Context& context : contexts) {
        std::vector<const char*> syntaxes;
        for (const std::string& syntax : context.transferSyntaxes)
            syntaxes.push_back(syntax.c_str());
        result = ASC_addPresentationContext(params, id, context.abstractSyntax.c_str(), syntaxes.data(),
                                            int(syntaxes.size()));
        if (result.bad()) {
            ASC_destroyAssociationParameters(&params);
            throw networkError(result, peer_, step);
        }
        id = T_ASC_PresentationContextID(id + 2);
    }

    result = ASC_requestAssociation(network_, params, &association_, nullptr, nullptr, DUL_NOBLOCK,
                                    timeouts_.associationSeconds);
    if (result.bad()) {
        QString detail;
        // For a rejection, the reject reasons are printed and joined with "; " to extend the error
        // text.
        if (result == DUL_ASSOCIATIONREJECTED) {
            T_ASC_RejectParameters reject;
            ASC_getRejectParameters(params, &reject);
            OFString printed;
            detail = QString::fromLatin1(ASC_printRejectParameters(printed, &reject).c_str())
                         .replace(QLatin1Char('\n'), QLatin1String("; "));
        }
        StationError error = networkError(result, peer_, step);
        // Once an association exists, destroying it also covers the parameters. They are destroyed
        // separately only when no association was made.
        if (association_) {
            ASC_dropAssociation(association_);
            ASC_destroyAssociation(&association_);
        } else {
            ASC_destroyAssociationParameters(&params);
        }
        ASC_dropNetwork(&network_);
        if (!detail.isEmpty())
            throw StationError(error.number(), error.description() + QStringLiteral(" - ") + detail);
        throw error;
    }
    tuneSocket(association_, timeouts_);
    OFLOG_INFO(networkLog(), "Association accepted by " << peer_.describe().toLocal8Bit().constData());
    // An association with no accepted contexts is useless, so it is aborted and
    // NoPresentationContext is thrown.
    if (ASC_countAcceptedPresentationContexts(params) == 0) {
        abort();
        throw StationError(StationError::NoPresentationContext,
                           QStringLiteral("DICOM %1 with %2: the node accepted none of the proposed presentation contexts")
                               .arg(step, peer_.describe()));
    }
}

Association::~Association()
{
    abort();
}

T_ASC_PresentationContextID Association::acceptedContext(const std::string& abstractSyntax,
                                                         const std::vector<std::string>& preferred) const
{
    // Contexts rank by their transfer syntax's position in preferred, and unlisted syntaxes rank
    // just after the list, so any accepted context beats none. Ties keep the first. Example: with
    // preferred {A, B}, a context accepting B then one accepting A gives the A context.
    T_ASC_PresentationContextID best = 0;
    std::size_t bestRank = preferred.size() + 1;
    if (association_) {
        const int count = ASC_countPresentationContexts(association_->params);
        for (int i = 0; i < count; ++i) {
            T_ASC_PresentationContext context;
            if (ASC_getPresentationContext(association_->params, i, &context).bad()
                || context.resultReason != ASC_P_ACCEPTANCE || abstractSyntax != context.abstractSyntax)
                continue;
            std::size_t rank = preferred.size();
            for (std::size_t k = 0; k < preferred.size(); ++k)
                if (preferred[k] == context.acceptedTransferSyntax) {
                    rank = k;
                    break;
                }
            if (rank < bestRank) {
                bestRank = rank;
                best = context.presentationContextID;
            }
        }
    }
    if (best == 0)
        throw StationError(StationError::NoPresentationContext,
                           QStringLiteral("DICOM %1 with %2: the node did not accept %3")
                               .arg(operation_, peer_.describe(), QString::fromStdString(abstractSyntax)));
    return best;
}

std::string Association::acceptedTransferSyntax(T_ASC_PresentationContextID context) const
{
    T_ASC_PresentationContext accepted;
    // Returns an empty string when the context is unknown or was not accepted.
    if (!association_ || ASC_findAcceptedPresentationContext(association_->params, context, &accepted).bad())
        return {};
    return accepted.acceptedTransferSyntax;
}

void Association::check(const OFCondition& result, const char* what)
{
    if (result.good())
        return;
    // The error is built and logged before abort, so the message reflects the original failure.
    StationError error = networkError(result, peer_, operation_ + QLatin1Char(' ') + QLatin1String(what));
    abort();
    throw error;
}

void Association::release() noexcept
{
    if (!association_)
        return;
    OFLOG_INFO(networkLog(), "Releasing association with " << peer_.describe().toLocal8Bit().constData());
    // A release the node does not complete falls back to an abort. Either way both handles end
    // null.
    if (ASC_releaseAssociation(association_).bad())
        ASC_abortAssociation(association_);
    ASC_destroyAssociation(&association_);
    ASC_dropNetwork(&network_);
}

// Can be called repeatedly: each handle is freed only while it is still set, and freeing leaves it
// null.
void Association::abort() noexcept
{
    if (association_) {
        OFLOG_INFO(networkLog(), "Aborting association with " << peer_.describe().toLocal8Bit().constData());
        ASC_abortAssociation(association_);
        ASC_destroyAssociation(&association_);
    }
    if (network_)
        ASC_dropNetwork(&network_);
}

}  // namespace station::toolkit
