// What the station proposes when it asks for an association and what its
// storage service accepts, seen from the other end of the wire: DCMTK's
// storescp printing the requests it receives, and a hand-made requestor that
// proposes exactly the contexts a case needs and reads the answer byte by byte.

#include "support/images/NetworkImages.h"
#include "core/Logger.h"
#include "core/Settings.h"
#include "core/StationError.h"
#include "dicom_toolkit/DicomEcho.h"
#include "dicom_toolkit/PrintClient.h"
#include "dicom_toolkit/StorageSend.h"
#include "dicom_toolkit/StorageService.h"
#include "dicom_toolkit/ToolkitQuery.h"
#include "support/NetworkPeers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace station;
using namespace station::test;

namespace {

// All three timeouts set to 2 s for every station call below.
const NetworkTimeouts Short{2, 2, 2};

namespace uid {
// DICOM UIDs for the Verification class, the transfer syntaxes the cases propose and Computed
// Radiography image storage; the service's answers are compared with them byte for byte.
const QByteArray Verification = "1.2.840.10008.1.1";
const QByteArray Implicit = "1.2.840.10008.1.2";
const QByteArray Explicit = "1.2.840.10008.1.2.1";
const QByteArray Deflate = "1.2.840.10008.1.2.1.99";
const QByteArray BigEndian = "1.2.840.10008.1.2.2";
const QByteArray JpegBaseline = "1.2.840.10008.1.2.4.50";
const QByteArray JpegExtended = "1.2.840.10008.1.2.4.51";
const QByteArray JpegLossless = "1.2.840.10008.1.2.4.57";
const QByteArray JpegLosslessSv1 = "1.2.840.10008.1.2.4.70";
const QByteArray JpegLsLossless = "1.2.840.10008.1.2.4.80";
const QByteArray JpegLsNearLossless = "1.2.840.10008.1.2.4.81";
const QByteArray Jpeg2000Lossless = "1.2.840.10008.1.2.4.90";
const QByteArray Rle = "1.2.840.10008.1.2.5";
const QByteArray CR = "1.2.840.10008.5.1.4.1.1.1";
}  // namespace uid

// Appends v as two bytes, high byte first, the byte order of every length and number in a DICOM
// upper-layer PDU.
void put16(QByteArray& b, int v)
{
    b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

// Appends v as four big-endian bytes; for example, 16384 becomes 00 00 40 00.
void put32(QByteArray& b, quint32 v)
{
    put16(b, int(v >> 16));
    put16(b, int(v & 0xFFFF));
}

// Builds an upper-layer item: the type byte, a reserved zero byte, a 16-bit big-endian length and
// the data, so the header is 4 bytes.
QByteArray item(int type, const QByteArray& data)
{
    QByteArray b;
    b.append(char(type)).append('\0');
    put16(b, int(data.size()));
    return b + data;
}

QByteArray aeTitle(const char* title)
{
    // Pads with spaces or truncates to exactly 16 bytes, the fixed size of an AE title field in an
    // association request.
    return QByteArray(title).leftJustified(16, ' ', true);
}

int get16(const QByteArray& b, int at)
{
    // Reads a big-endian 16-bit value at the offset; the caller must make sure two bytes are
    // there.
    return (quint8(b[at]) << 8) | quint8(b[at + 1]);
}

// Reads exactly n bytes within the time left; "" when the peer closed or was silent.
QByteArray readExactly(int socket, int n, int milliseconds)
{
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    while (data.size() < n && timer.elapsed() < milliseconds) {
        pollfd p{socket, POLLIN, 0};
        // Waits in 100 ms slices, so the overall time limit is checked again even when nothing
        // arrives.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[4096];
        // Asks only for what is still missing, so bytes of a following PDU stay in the socket.
        const ssize_t got = ::recv(socket, buffer, std::min<qsizetype>(sizeof(buffer), n - data.size()), 0);
        if (got <= 0)
            return {};
        data.append(buffer, got);
    }
    // A partial read is discarded rather than returned.
    return data.size() == n ? data : QByteArray();
}

// An association requested by hand: proposes the given contexts (ids 1, 3,
// 5, ...) and keeps the connection open, silent, until it is destroyed.
class RawAssociation {
public:
    // One presentation context: an abstract syntax and the transfer syntaxes offered for it, in
    // this order.
    struct Proposal {
        QByteArray abstractSyntax;
        QList<QByteArray> transferSyntaxes;
    };
    // What the acceptor answered for one proposal; result stays -1 when no answer item for it was
    // found.
    struct Answer {
        int result = -1;  // 0 acceptance, 3 abstract syntax not supported, 4 transfer syntaxes not supported
        QByteArray transferSyntax;
    };

    // Does all its work at construction: it connects, sends one A-ASSOCIATE-RQ and parses the
    // reply. Any failure on the way returns early with the PDU type still 0, so accepted() and
    // rejected() both read false.
    RawAssociation(int port, const QList<Proposal>& proposals)
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            return;
        QByteArray body;
        put16(body, 1);  // protocol version
        put16(body, 0);
        // The called title comes first in the request, so the service is addressed as CORVANA by a
        // caller named MODALITY; 32 reserved bytes follow.
        body += aeTitle("CORVANA") + aeTitle("MODALITY") + QByteArray(32, '\0');
        // Item 0x10 carries the DICOM application context name.
        body += item(0x10, "1.2.840.10008.3.1.1.1");
        for (int i = 0; i < proposals.size(); ++i) {
            QByteArray context;
            // Context IDs are odd: proposal i gets 2i+1 (proposal 2 gets 5), followed by three
            // reserved bytes.
            context.append(char(2 * i + 1)).append(QByteArray(3, '\0'));
            context += item(0x30, proposals[i].abstractSyntax);
            for (const QByteArray& syntax : proposals[i].transferSyntaxes)
                context += item(0x40, syntax);
            body += item(0x20, context);
        }
        QByteArray maxLength;
        put32(maxLength, 16384);
        // The user information item (0x50) announces a 16384-byte maximum PDU in sub-item 0x51 and
        // an implementation class UID in 0x52.
        body += item(0x50, item(0x51, maxLength) + item(0x52, "1.2.826.0.1.3680043.2.1143.1"));
        QByteArray pdu;
        // PDU type 0x01 (A-ASSOCIATE-RQ), a reserved byte, then the 32-bit length of the body.
        pdu.append(char(0x01)).append('\0');
        put32(pdu, quint32(body.size()));
        pdu += body;
        // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE in this process.
        if (::send(socket_, pdu.constData(), size_t(pdu.size()), MSG_NOSIGNAL) != pdu.size())
            return;

        // Every PDU header is 6 bytes: type, reserved byte and the 32-bit length of what follows.
        const QByteArray header = readExactly(socket_, 6, 5000);
        if (header.isEmpty())
            return;
        const int length = int((quint32(get16(header, 2)) << 16) | quint32(get16(header, 4)));
        const QByteArray answer = readExactly(socket_, length, 5000);
        if (answer.size() != length)
            return;
        // Set only after the whole PDU has arrived, so a partial answer is never taken as an
        // acceptance or a rejection.
        pduType_ = quint8(header[0]);
        if (pduType_ == 0x03 && length >= 4) {  // A-ASSOCIATE-RJ: reserved, result, source, reason
            rejection_ = {quint8(answer[1]), quint8(answer[2]), quint8(answer[3])};
            return;
        }
        // The items of an A-ASSOCIATE-AC start after 68 fixed bytes: version 2, reserved 2, two AE
        // titles of 16 each and 32 reserved. Each step skips the 4-byte item header plus the item
        // length.
        for (int at = 68; at + 4 <= answer.size();) {
            const int type = quint8(answer[at]);
            const int itemLength = get16(answer, at + 2);
            // In a 0x21 answer item, byte 4 is the context ID and byte 6 the result. From byte 8
            // comes a transfer syntax sub-item with its 16-bit length at byte 10 and the UID at
            // byte 12; NUL padding is stripped.
            if (type == 0x21 && itemLength >= 4) {
                Answer a;
                const int id = quint8(answer[at + 4]);
                a.result = quint8(answer[at + 6]);
                if (itemLength > 8 && quint8(answer[at + 8]) == 0x40)
                    a.transferSyntax = answer.mid(at + 12, get16(answer, at + 10)).replace('\0', QByteArray());
                // Maps the odd ID back to the proposal index: ID 5 gives (5 - 1) / 2 = 2.
                answers_[(id - 1) / 2] = a;
            } else if (type == 0x50) {  // user information: the maximum length sub-item
                // Walks the sub-items of the user information item and keeps the 4-byte value of a
                // 0x51 sub-item.
                for (int sub = at + 4; sub + 4 <= at + 4 + itemLength; sub += 4 + get16(answer, sub + 2))
                    if (quint8(answer[sub]) == 0x51 && get16(answer, sub + 2) == 4)
                        maxPdu_ = int((quint32(get16(answer, sub + 4)) << 16) | quint32(get16(answer, sub + 6)));
            }
            at += 4 + itemLength;
        }
    }
    // Closing the socket ends the association without a release.
    ~RawAssociation() { ::close(socket_); }
    // Not copyable, since two copies would each close the same socket.
    RawAssociation(const RawAssociation&) = delete;
    RawAssociation& operator=(const RawAssociation&) = delete;

    bool accepted() const { return pduType_ == 0x02; }
    bool rejected() const { return pduType_ == 0x03; }
    // Result, source and reason of an A-ASSOCIATE-RJ.
    std::array<int, 3> rejection() const { return rejection_; }
    // A proposal with no answer gives a default Answer whose result is -1.
    Answer answer(int proposal) const { return answers_.count(proposal) ? answers_.at(proposal) : Answer{}; }
    // The largest PDU the acceptor receives, from its answer.
    int maxPdu() const { return maxPdu_; }
    int socket() const { return socket_; }

private:
    int socket_ = -1;
    // Stays 0 until a complete reply arrives; then 0x02 means accepted and 0x03 rejected.
    int pduType_ = 0;
    int maxPdu_ = 0;
    std::array<int, 3> rejection_{};
    std::map<int, Answer> answers_;
};

// The port this end of the socket is bound to, or -1 when getsockname fails.
int localPort(int socket)
{
    sockaddr_in a{};
    socklen_t n = sizeof(a);
    return ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &n) == 0 ? ntohs(a.sin_port) : -1;
}

// The remote port of the socket, or -1 when getpeername fails, for example when it is not
// connected.
int peerPort(int socket)
{
    sockaddr_in a{};
    socklen_t n = sizeof(a);
    return ::getpeername(socket, reinterpret_cast<sockaddr*>(&a), &n) == 0 ? ntohs(a.sin_port) : -1;
}

struct SocketOptions {
    // Tells whether a matching socket was found; the two flags mean something only when it is
    // true.
    bool found = false;
    bool noDelay = false;
    bool closeOnExec = false;
};

// The connected TCP socket of this process between the two ports, as the
// station's own code left it.
SocketOptions socketBetween(int local, int peer)
{
    // Scans every descriptor of this process and keeps only stream sockets. A port of 0 matches
    // any port, so socketBetween(0, p) finds the first socket connected to p.
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files)) {
        const int fd = entry.toInt();
        int type = 0;
        socklen_t n = sizeof(type);
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &n) != 0 || type != SOCK_STREAM)
            continue;
        if ((local != 0 && localPort(fd) != local) || (peer != 0 && peerPort(fd) != peer))
            continue;
        int noDelay = 0;
        n = sizeof(noDelay);
        ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &n);
        // The first match wins: TCP_NODELAY is read from the socket, close-on-exec from the
        // descriptor flags.
        return {true, noDelay != 0, (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0};
    }
    return {};
}

// The address this process listens on at the port ("" when it does not).
QString listeningAddress(int port)
{
    // Only a socket in the listening state on that port counts; its bound IPv4 address is returned
    // in dotted form.
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files)) {
        const int fd = entry.toInt();
        int listening = 0;
        socklen_t n = sizeof(listening);
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &n) != 0 || !listening || localPort(fd) != port)
            continue;
        sockaddr_in a{};
        n = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        return QString::fromLatin1(inet_ntoa(a.sin_addr));
    }
    return {};
}

// The same once the station has tuned it (it does so right after the
// association is accepted, when the connection already exists); as found
// after 1.5 s when it never does.
SocketOptions tunedSocketBetween(int local, int peer)
{
    SocketOptions options;
    QElapsedTimer timer;
    timer.start();
    // Polls every 10 ms until the socket exists with both options set, and returns the last
    // reading after 1.5 s.
    while (!(options.found && options.noDelay && options.closeOnExec) && timer.elapsed() < 1500) {
        QThread::msleep(10);
        options = socketBetween(local, peer);
    }
    return options;
}

// The station's storage service in a temporary station folder.
struct ServiceStation {
    // Member order matters: the temporary folder exists before the logger and the service are
    // given paths inside it.
    QTemporaryDir root;
    Logger logger{root.path()};
    StorageService service{root.filePath("scans"), logger};
    // A loopback port found free, passed to listen() in the constructor.
    int port = freeLoopbackPort();

    ServiceStation()
    {
        // The scans folder is created before the service starts listening.
        QDir().mkpath(root.filePath("scans"));
        service.setTimeouts(NetworkTimeouts{2, 10, 10});
        service.listen(port);
    }
};

// storescp printing every association request it receives into a file.
class PrintingStorescp {
public:
    // Starts storescp in debug mode with both output channels merged into storescp.log. It then
    // probes the port every 10 ms until it answers, the process ends or 10 s pass.
    explicit PrintingStorescp(const QString& folder)
        : log_(folder + QStringLiteral("/storescp.log")), port_(freeLoopbackPort())
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(log_);
        // Received files are written into the given folder, where the first Negotiation test looks
        // for them.
        process_.start(QStringLiteral("storescp"), {QStringLiteral("--debug"), QStringLiteral("--output-directory"),
                                                    folder, QString::number(port_)});
        QElapsedTimer timer;
        timer.start();
        while (!listening_ && timer.elapsed() < 10000 && process_.state() != QProcess::NotRunning) {
            QThread::msleep(10);
            listening_ = acceptsConnections(port_);
        }
    }
    ~PrintingStorescp()
    {
        // The process is killed, then given up to 2 s to end.
        process_.kill();
        process_.waitForFinished(2000);
    }
    int port() const { return port_; }
    bool isListening() const { return listening_; }

    // The association requests it printed, waiting until there are n; a
    // connection that never asked (the listening probe) prints an empty one.
    QStringList requests(int n) const
    {
        QElapsedTimer timer;
        timer.start();
        QStringList found;
        // Rereads the whole log on each pass, pausing 20 ms between passes, and returns what it
        // has after 5 s.
        while (found.size() < n && timer.elapsed() < 5000) {
            QFile f(log_);
            f.open(QIODevice::ReadOnly);
            found.clear();
            // The text after each begin marker is one request. It counts only when its end marker
            // was printed and it proposed a context, which leaves out the probe's empty request.
            for (const QString& part : QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("BEGIN A-ASSOCIATE-RQ")).mid(1))
                if (part.contains(QStringLiteral("END A-ASSOCIATE-RQ")) && part.contains(QStringLiteral("Context ID:")))
                    found << part.section(QStringLiteral("END A-ASSOCIATE-RQ"), 0, 0);
            if (found.size() < n)
                QThread::msleep(20);
        }
        return found;
    }

    // The proposed contexts of a request, as "abstract syntax: transfer
    // syntax, ..." with DCMTK's names.
    static QStringList proposals(const QString& request)
    {
        QStringList contexts;
        QString current;
        bool inSyntaxes = false;
        // Builds one entry per abstract syntax; each new Abstract Syntax line closes the entry
        // before it.
        for (QString line : request.split(QLatin1Char('\n'))) {
            line = line.mid(2).trimmed();  // "D: "
            if (line.startsWith(QLatin1String("Abstract Syntax:"))) {
                if (!current.isEmpty())
                    contexts << current;
                // The name after '=' followed by a colon, e.g. SecondaryCaptureImageStorage:.
                current = line.section(QLatin1Char('='), 1).trimmed() + QLatin1Char(':');
                inSyntaxes = false;
            } else if (line.startsWith(QLatin1String("Proposed Transfer Syntax"))) {
                inSyntaxes = true;
            } else if (inSyntaxes && line.startsWith(QLatin1Char('='))) {
                // The transfer syntax names are the lines starting with '=' after the Proposed
                // Transfer Syntax label. The first joins the colon with a space and the rest join
                // with commas, e.g. "SecondaryCaptureImageStorage: LittleEndianExplicit,
                // LittleEndianImplicit".
                current += (current.endsWith(QLatin1Char(':')) ? QStringLiteral(" ") : QStringLiteral(", ")) + line.mid(1);
            } else {
                // Any other line ends the list of syntaxes.
                inSyntaxes = false;
            }
        }
        if (!current.isEmpty())
            contexts << current;
        return contexts;
    }

    // How often it printed a line, once that is at least `expected` (or after 5 s).
    int count(const QString& line, int expected) const
    {
        QElapsedTimer timer;
        timer.start();
        int n = 0;
        // Rereads the log every 20 ms and stops as soon as the count reaches expected, so a larger
        // count can still be returned.
        while ((n = text().count(line)) < expected && timer.elapsed() < 5000)
            QThread::msleep(20);
        return n;
    }
    // The whole log as printed so far; a file that cannot be opened reads as empty.
    QString text() const
    {
        QFile f(log_);
        f.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(f.readAll());
    }

    // The value of a labelled line of a request.
    static QString line(const QString& request, const QString& label)
    {
        // Matches the label literally, then optional spaces or tabs, and captures the rest of the
        // line. Only the first match is used, and a missing label gives an empty string.
        const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral("[ \t]*([^\n]*)"));
        const QRegularExpressionMatch m = pattern.match(request);
        return m.hasMatch() ? m.captured(1).trimmed() : QString();
    }

private:
    QString log_;
    int port_;
    QProcess process_;
    bool listening_ = false;
};

// Returns 0 when call returns normally and otherwise the number of the StationError it threw;
// other exceptions propagate.
int failureNumber(const std::function<void()>& call)
{
    try {
        call();
        return 0;
    } catch (const StationError& e) {
        return e.number();
    }
}

}  // namespace

TEST(Negotiation, EachServiceProposesItsClassInTheLittleEndianSyntaxesAndStorageAddsTheImagesOwn)
{
    // Seven associations go to one storescp in order: three stores, an echo, a worklist query, a
    // patient query and a print session. The requests it printed are then compared with what each
    // call should propose.
    QTemporaryDir dir;
    PrintingStorescp storescp(dir.path());
    ASSERT_TRUE(storescp.isListening());
    const DicomPeer peer = loopbackPeer(storescp.port());

    // Three images with the same pixels, each with its own instance UID.
    const QString implicitFile = dir.filePath("implicit.dcm"), explicitFile = dir.filePath("explicit.dcm"),
                  jpegLsFile = dir.filePath("jpegls.dcm");
    ASSERT_TRUE(writeImageFile(networkImage(), implicitFile, QStringLiteral("implicit")));
    ASSERT_TRUE(writeImageFile(networkImage(), explicitFile, QStringLiteral("explicit")));
    ASSERT_TRUE(writeImageFile(networkImage(), jpegLsFile, QStringLiteral("jpegls")));
    for (const QString& file : {implicitFile, explicitFile, jpegLsFile}) {
        // Sent in this order, so requests 0 to 2 below belong to the implicit, explicit and
        // JPEG-LS files.
        const StorageOutcome outcome = StorageSend::send(ToolkitImage::readDicom(file), peer, Short);
        EXPECT_TRUE(outcome.stored()) << file.toStdString() << ": " << outcome.description.toStdString();
    }
    EXPECT_EQ(failureNumber([&] { DicomEcho::verify(peer, Short); }), 0);
    // storescp knows neither query model: the station hears that no context was accepted.
    ToolkitQuery worklist(peer, Short, ToolkitQuery::Level::Worklist);
    EXPECT_EQ(failureNumber([&] { worklist.run(worklist.identifier()); }), StationError::NoPresentationContext);
    ToolkitQuery patients(peer, Short, ToolkitQuery::Level::Patient);
    EXPECT_EQ(failureNumber([&] { patients.run(patients.identifier()); }), StationError::NoPresentationContext);
    PrintClient printer(peer, Short);
    EXPECT_EQ(failureNumber([&] { printer.open(); }), StationError::NoPresentationContext);

    // Seven complete requests, in the order the calls were made.
    const QStringList requests = storescp.requests(7);
    ASSERT_EQ(requests.size(), 7);
    const QString both = QStringLiteral("LittleEndianExplicit, LittleEndianImplicit");
    const QString sc = QStringLiteral("SecondaryCaptureImageStorage: ");
    using Printed = PrintingStorescp;
    // An uncompressed image first proposes a context with its own transfer syntax alone, then one
    // offering both little-endian syntaxes.
    EXPECT_EQ(Printed::proposals(requests[0]), (QStringList{sc + "LittleEndianImplicit", sc + both}));
    EXPECT_EQ(Printed::proposals(requests[1]), (QStringList{sc + "LittleEndianExplicit", sc + both}));
    // A compressed image leaves uncompressed: its pixels were decoded when it was read.
    EXPECT_EQ(Printed::proposals(requests[2]), QStringList{sc + both});
    EXPECT_EQ(Printed::proposals(requests[3]), QStringList{"VerificationSOPClass: " + both});
    EXPECT_EQ(Printed::proposals(requests[4]), QStringList{"FINDModalityWorklistInformationModel: " + both});
    EXPECT_EQ(Printed::proposals(requests[5]), QStringList{"FINDPatientRootQueryRetrieveInformationModel: " + both});
    EXPECT_EQ(Printed::proposals(requests[6]), QStringList{"BasicGrayscalePrintManagementMetaSOPClass: " + both});
    for (const QString& request : requests) {
        EXPECT_EQ(Printed::line(request, "Calling Application Name:"), "CORVANA");
        EXPECT_EQ(Printed::line(request, "Called Application Name:"), "ARCHIVE");
        // Every request must announce a 65536-byte receive limit and the same implementation class
        // UID.
        EXPECT_EQ(Printed::line(request, "Their Max PDU Receive Size:"), "65536");
        EXPECT_EQ(Printed::line(request, "Their Implementation Class UID:"), "1.2.276.0.7230010.3.0.3.6.7");
        // Nothing beyond the contexts is negotiated: no roles, no extended negotiation, no user identity.
        EXPECT_FALSE(request.contains(QRegularExpression("Proposed SCP/SCU Role: (?!Default)")));
        EXPECT_EQ(Printed::line(request, "Requested Extended Negotiation:"), "none");
        EXPECT_EQ(Printed::line(request, "Requested User Identity Negotiation:"), "none");
    }

    // The stores and the echo end with a release; the station aborts the three it could not use.
    EXPECT_EQ(storescp.count(QStringLiteral("I: Association Release"), 4), 4);
    EXPECT_EQ(storescp.count(QStringLiteral("I: Association Aborted"), 3), 3);

    // The decoded JPEG-LS image arrived whole, pixel for pixel.
    QStringList received = QDir(dir.path()).entryList({"SC*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(received.size(), 3);
    const ToolkitImage original = networkImage();
    for (const QString& name : received)
        EXPECT_TRUE(samePixels(ToolkitImage::readDicom(dir.filePath(name)), original)) << name.toStdString();
}

TEST(Negotiation, TheStorageServiceAcceptsItsImageClassesInTheSyntaxesItDecodesLosslessFirst)
{
    ServiceStation station;
    // Eighteen image storage classes, each expected to be accepted when offered with Implicit and
    // Explicit VR little endian.
    const QList<QByteArray> storageClasses = {
        "1.2.840.10008.5.1.4.1.1.1",       "1.2.840.10008.5.1.4.1.1.1.1",   "1.2.840.10008.5.1.4.1.1.1.1.1",
        "1.2.840.10008.5.1.4.1.1.1.2",     "1.2.840.10008.5.1.4.1.1.1.2.1", "1.2.840.10008.5.1.4.1.1.1.3",
        "1.2.840.10008.5.1.4.1.1.1.3.1",   "1.2.840.10008.5.1.4.1.1.7",     "1.2.840.10008.5.1.4.1.1.7.2",
        "1.2.840.10008.5.1.4.1.1.7.3",     "1.2.840.10008.5.1.4.1.1.7.4",   "1.2.840.10008.5.1.4.1.1.12.1",
        "1.2.840.10008.5.1.4.1.1.12.2",    "1.2.840.10008.5.1.4.1.1.2",     "1.2.840.10008.5.1.4.1.1.4",
        "1.2.840.10008.5.1.4.1.1.6.1",     "1.2.840.10008.5.1.4.1.1.3.1",   "1.2.840.10008.5.1.4.1.1.20",
    };
    struct Case {
        const char* what;
        RawAssociation::Proposal proposal;
        int result;
        QByteArray accepted;
    };
    std::vector<Case> cases;
    for (const QByteArray& sopClass : storageClasses)
        cases.push_back({"storage class", {sopClass, {uid::Implicit, uid::Explicit}}, 0, uid::Explicit});
    // Results follow Answer: 0 is accepted with the given syntax, 3 is a class the service does
    // not take, and 4 means it reads none of the offered syntaxes. When it accepts, lossless
    // compression beats uncompressed, uncompressed beats lossy, JPEG lossless beats RLE and
    // explicit big endian beats implicit.
    const std::vector<Case> syntaxCases = {
        {"verification", {uid::Verification, {uid::Implicit}}, 0, uid::Implicit},
        {"verification, big endian before implicit", {uid::Verification, {uid::Implicit, uid::BigEndian}}, 0,
         uid::BigEndian},
        {"lossless compression before uncompressed",
         {uid::CR, {uid::Implicit, uid::Explicit, uid::JpegBaseline, uid::JpegLsLossless}}, 0, uid::JpegLsLossless},
        {"JPEG lossless before RLE", {uid::CR, {uid::Rle, uid::JpegLosslessSv1}}, 0, uid::JpegLosslessSv1},
        {"uncompressed before lossy", {uid::CR, {uid::JpegBaseline, uid::JpegLsNearLossless, uid::Implicit}}, 0,
         uid::Implicit},
        {"explicit big endian", {uid::CR, {uid::BigEndian}}, 0, uid::BigEndian},
        {"JPEG lossless (process 14)", {uid::CR, {uid::JpegLossless}}, 0, uid::JpegLossless},
        {"RLE", {uid::CR, {uid::Rle}}, 0, uid::Rle},
        {"lossy only: JPEG baseline", {uid::CR, {uid::JpegBaseline}}, 0, uid::JpegBaseline},
        {"lossy only: JPEG extended", {uid::CR, {uid::JpegExtended}}, 0, uid::JpegExtended},
        {"lossy only: JPEG-LS near-lossless", {uid::CR, {uid::JpegLsNearLossless}}, 0, uid::JpegLsNearLossless},
        {"JPEG 2000 is not read", {uid::CR, {uid::Jpeg2000Lossless}}, 4, {}},
        {"deflate is not read", {uid::CR, {uid::Deflate}}, 4, {}},
        {"structured report", {"1.2.840.10008.5.1.4.1.1.88.11", {uid::Implicit}}, 3, {}},
        {"enhanced CT", {"1.2.840.10008.5.1.4.1.1.2.1", {uid::Implicit}}, 3, {}},
        {"worklist query", {"1.2.840.10008.5.1.4.31", {uid::Implicit}}, 3, {}},
        {"patient root query", {"1.2.840.10008.5.1.4.1.2.1.1", {uid::Implicit}}, 3, {}},
        {"print", {"1.2.840.10008.5.1.1.9", {uid::Implicit}}, 3, {}},
    };
    cases.insert(cases.end(), syntaxCases.begin(), syntaxCases.end());
    QList<RawAssociation::Proposal> proposals;
    for (const Case& c : cases)
        proposals << c.proposal;

    // All 37 proposals go into one association, so proposal i gets context ID 2i+1 and its answer
    // is looked up by index i.
    const RawAssociation association(station.port, proposals);

    ASSERT_TRUE(association.accepted());
    // The receive limit the service announces in its user information item.
    EXPECT_EQ(association.maxPdu(), 116794);
    EXPECT_EQ(listeningAddress(station.port), "0.0.0.0");  // every interface
    for (int i = 0; i < int(cases.size()); ++i) {
        const RawAssociation::Answer answer = association.answer(i);
        EXPECT_EQ(answer.result, cases[i].result) << cases[i].what << " " << cases[i].proposal.abstractSyntax.data();
        // The transfer syntax is checked only for accepted contexts.
        if (cases[i].result == 0) {
            EXPECT_EQ(answer.transferSyntax, cases[i].accepted)
                << cases[i].what << " " << cases[i].proposal.abstractSyntax.data();
        }
    }
}

TEST(Negotiation, EveryAssociationHasNagleOffAndItsSocketClosedOnExecOnBothSides)
{
    // Requesting: a node that sleeps before it answers keeps the station's socket open.
    QTemporaryDir received;
    PeerProcess sleepy(QStringLiteral("storescp"), {QStringLiteral("--sleep-during"), QStringLiteral("2"),
                                                    QStringLiteral("--output-directory"), received.path()});
    ASSERT_TRUE(sleepy.isListening());
    // The send runs on its own thread, so this thread can inspect the socket while the association
    // is in progress; its outcome is ignored.
    std::thread sending([&] { StorageSend::send(networkImage(), loopbackPeer(sleepy.port()), Short); });
    // A local port of 0 matches any, so this finds the station's socket connected to storescp's
    // port.
    const SocketOptions requesting = tunedSocketBetween(0, sleepy.port());
    sending.join();
    ASSERT_TRUE(requesting.found);
    EXPECT_TRUE(requesting.noDelay);
    EXPECT_TRUE(requesting.closeOnExec);

    // Accepting: the service's end of an association that stays silent.
    ServiceStation station;
    const RawAssociation association(station.port, {{uid::Verification, {uid::Implicit}}});
    ASSERT_TRUE(association.accepted());
    // On the accepting side the local port is the service's and the remote port is the raw
    // requestor's own local port.
    const SocketOptions accepting = tunedSocketBetween(station.port, localPort(association.socket()));
    ASSERT_TRUE(accepting.found);
    EXPECT_TRUE(accepting.noDelay);
    EXPECT_TRUE(accepting.closeOnExec);
    // The hand-made requestor left Nagle on: the check tells the two apart.
    EXPECT_FALSE(socketBetween(localPort(association.socket()), station.port).noDelay);
}

TEST(Negotiation, TheStorageServiceTakesEightAssociationsAtOnceAndRejectsTheNinthForNow)
{
    ServiceStation station;
    std::vector<std::unique_ptr<RawAssociation>> open;
    // Eight associations are opened and kept open and silent in the vector.
    for (int i = 0; i < 8; ++i) {
        open.push_back(std::make_unique<RawAssociation>(station.port, QList<RawAssociation::Proposal>{
                                                                          {uid::Verification, {uid::Implicit}}}));
        ASSERT_TRUE(open.back()->accepted()) << i;
    }

    {
        // Closed after its answer, as every DCMTK requestor does.
        const RawAssociation ninth(station.port, {{uid::Verification, {uid::Implicit}}});
        ASSERT_TRUE(ninth.rejected());
        // Rejected transient (2) by the service provider's presentation layer (3): local limit exceeded (2).
        EXPECT_EQ(ninth.rejection(), (std::array<int, 3>{2, 3, 2}));
    }
    // One ends: a new one is taken again once the service has seen it go.
    open.pop_back();
    // Destroying the last one closes its socket, and the service may notice only later, so a new
    // attempt is retried every 50 ms for up to 5 s.
    bool acceptedAgain = false;
    QElapsedTimer timer;
    timer.start();
    while (!acceptedAgain && timer.elapsed() < 5000) {
        // Each temporary RawAssociation closes its connection at the end of this statement, so no
        // failed try stays connected.
        acceptedAgain = RawAssociation(station.port, {{uid::Verification, {uid::Implicit}}}).accepted();
        if (!acceptedAgain)
            QThread::msleep(50);
    }
    EXPECT_TRUE(acceptedAgain);
}

TEST(NetworkTimeouts, SettingsOutsideOneSecondToAnHourTakeTheDefaultSoThatNoWaitIsEndless)
{
    // Each configured value must lie from 1 to 3600 seconds; anything else takes the default of
    // 15, 30 or 60 for connect, association and DIMSE. The second case keeps both bounds, and the
    // last case has values just outside each end, or zero.
    struct Case {
        int connect, association, dimse;
        NetworkTimeouts expected;
    } cases[] = {
        {15, 30, 60, {15, 30, 60}},
        {1, 3600, 7, {1, 3600, 7}},
        {0, -1, 3601, {15, 30, 60}},  // no usable bound: the default instead
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.ConnectTimeout = c.connect;
        settings.AssociationTimeout = c.association;
        settings.DimseTimeout = c.dimse;
        const NetworkTimeouts t = NetworkTimeouts::fromSettings(settings);
        EXPECT_EQ(t.connectSeconds, c.expected.connectSeconds) << c.connect;
        EXPECT_EQ(t.associationSeconds, c.expected.associationSeconds) << c.association;
        EXPECT_EQ(t.dimseSeconds, c.expected.dimseSeconds) << c.dimse;
    }
}
