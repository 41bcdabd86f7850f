/*
 * Tests StorageService, the receiving side, from outside. Each test builds a ServiceStation: a
 * temporary station folder, a Logger and a service listening on a free loopback port. The test
 * then drives it with DCMTK tools (storescu, dump2dcm), with the station's own StorageSend and
 * DicomEcho, or with a raw socket. Results are read from the inbox listing, from the Error.log the
 * Logger writes, and from the count of imageReceived signals. The cases cover three transfer
 * syntaxes, concurrent senders, hostile UIDs, a size limit, the listen and stop cycle, and a full
 * disk.
 */
#include "support/images/NetworkImages.h"
#include "support/images/ToolkitTestSupport.h"
#include "core/Logger.h"
#include "core/StationError.h"
#include "dicom_toolkit/DicomEcho.h"
#include "dicom_toolkit/StorageSend.h"
#include "dicom_toolkit/StorageService.h"
#include "support/NetworkPeers.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>

using namespace station;
using namespace station::test;

namespace {

const NetworkTimeouts Short{2, 2, 2};

// A station folder with its inbox two levels down, so that a file written
// outside the inbox would show up beside it.
struct ServiceStation {
    // Members are initialised in declaration order, and each later one uses an earlier one. inbox
    // and logger are built from root, and service from inbox and logger, so reordering them would
    // read unset members.
    QTemporaryDir root;
    QString inbox = root.filePath("station/scans");
    Logger logger{root.filePath("station")};
    StorageService service{inbox, logger};
    // Atomic because the slot below runs on whichever thread emits imageReceived, while the test
    // thread reads the count.
    std::atomic<int> announced{0};

    ServiceStation()
    {
        QDir().mkpath(inbox);
        service.setTimeouts(Short);
        // A direct connection runs the lambda in the emitting thread. These tests run no Qt event
        // loop, so a queued connection would never be delivered and announced would stay 0.
        QObject::connect(&service, &StorageService::imageReceived, &service,
                         [this](const QString&, const QString&, const QString&) { ++announced; },
                         Qt::DirectConnection);
    }
    int listen()
    {
        const int port = freeLoopbackPort();
        service.listen(port);
        return port;
    }
    QByteArray errorLog() const
    {
        // The Logger was given the station folder and writes errors to Logs/Error.log below it.
        // Before the first error the file may not exist, which reads as an empty log.
        QFile f(root.filePath("station/Logs/Error.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

ToolRun storescu(int port, const QStringList& files, const QStringList& options = {})
{
    // Calling title MODALITY and called title CORVANA. Extra options come before host and port,
    // and the files to send come last.
    return runTool(QStringLiteral("storescu"), options + QStringList{QStringLiteral("-aet"), QStringLiteral("MODALITY"),
                                                                      QStringLiteral("-aec"), QStringLiteral("CORVANA"),
                                                                      QStringLiteral("127.0.0.1"), QString::number(port)}
                                                   + files);
}

// A data set whose SOP Instance UID is whatever the case needs, made with dump2dcm.
bool craftFile(const QString& path, const QString& instanceUid)
{
    // The UID is pasted between the brackets unchanged, so strings such as ../../x or an empty one
    // reach the receiver as the SOP Instance UID. Returns false if the dump text cannot be written
    // or dump2dcm fails, and the .txt file stays beside the data set.
    const QString dump = path + QStringLiteral(".txt");
    QFile f(dump);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("(0008,0016) UI =SecondaryCaptureImageStorage\n"
            "(0008,0018) UI [" + instanceUid.toLatin1() + "]\n"
            "(0008,0060) CS [OT]\n(0010,0010) PN [Hostile^Sender]\n(0010,0020) LO [H1]\n"
            "(0020,000d) UI [1.2.3.4]\n(0020,000e) UI [1.2.3.4.5]\n"
            "(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n(0028,0011) US 2\n"
            "(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n"
            "(7fe0,0010) OB 01\\02\\03\\04\n");
    f.close();
    return runTool(QStringLiteral("dump2dcm"), {QStringLiteral("+te"), dump, path}).exitCode == 0;
}

// A small tmpfs over a folder for the life of the object (needs the right to mount).
class SmallDisk {
public:
    // Whether mount succeeded is kept so the destructor only unmounts what it mounted, and the
    // tool's output is kept for the skip message.
    SmallDisk(const QString& folder, int kilobytes) : folder_(folder)
    {
        QDir().mkpath(folder);
        const ToolRun run = runTool(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                              QStringLiteral("-o"), QStringLiteral("size=%1k").arg(kilobytes),
                                                              QStringLiteral("tmpfs"), folder});
        mounted_ = run.exitCode == 0;
        problem_ = run.output;
    }
    ~SmallDisk()
    {
        if (mounted_)
            runTool(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
    }
    bool mounted() const { return mounted_; }
    const QString& problem() const { return problem_; }

private:
    QString folder_;
    bool mounted_ = false;
    QString problem_;
};

}  // namespace

TEST(StorageService, ImagesInThreeSyntaxesArriveInTheInboxUnderTheirUids)
{
    ServiceStation station;
    const int port = station.listen();
    QTemporaryDir sources;
    QStringList files;
    QList<ToolkitImage> sent;
    const QStringList syntaxes = {"implicit", "explicit", "jpegls"};
    // Twenty images of widths 96 to 115 at height 64, so no two are alike. i % 3 cycles the
    // syntax: 7 implicit, 7 explicit and 6 JPEG-LS.
    for (int i = 0; i < 20; ++i) {
        ToolkitImage image = networkImage(96 + i, 64);
        const QString path = sources.filePath(QStringLiteral("%1.dcm").arg(i));
        ASSERT_TRUE(writeImageFile(image, path, syntaxes[i % 3])) << path.toStdString();
        files << path;
        sent << image;
    }

    const ToolRun run = storescu(port, files, {QStringLiteral("--propose-jls-lossless")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    QStringList expected;
    for (const ToolkitImage& image : sent)
        expected << QStringLiteral("scans/") + image.instanceUid() + QStringLiteral(".dcm");
    expected.sort();
    // The listing covers the whole station folder, not just the inbox, so a leftover temporary
    // file or a log file created by an error would also break the equality.
    EXPECT_EQ(filesBelow(station.root.path() + "/station"), expected);  // no partial file, nothing else
    for (const ToolkitImage& image : sent) {
        const ToolkitImage back = ToolkitImage::readDicom(station.inbox + "/" + image.instanceUid() + ".dcm");
        EXPECT_TRUE(samePixels(back, image)) << image.instanceUid().toStdString();
    }
    // sent[2] was written with syntaxes[2], jpegls, and storescu proposed JPEG-LS lossless, so the
    // stored file must keep the syntax it arrived in.
    EXPECT_EQ(fileTransferSyntax(station.inbox + "/" + sent[2].instanceUid() + ".dcm"), "1.2.840.10008.1.2.4.80");
    EXPECT_EQ(station.announced, 20);
    EXPECT_TRUE(station.errorLog().isEmpty()) << station.errorLog().toStdString();
}

TEST(StorageService, SeveralSendersAtOnceAndTheStationsOwnSendAndEcho)
{
    ServiceStation station;
    const int port = station.listen();
    QTemporaryDir sources;
    std::vector<std::unique_ptr<QProcess>> senders;
    // All three storescu processes start before any is waited on, so their associations overlap in
    // the service.
    for (int s = 0; s < 3; ++s) {
        QStringList files;
        for (int i = 0; i < 5; ++i) {
            const QString path = sources.filePath(QStringLiteral("%1-%2.dcm").arg(s).arg(i));
            ASSERT_TRUE(writeImageFile(networkImage(), path, QStringLiteral("explicit")));
            files << path;
        }
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("storescu"), QStringList{QStringLiteral("127.0.0.1"), QString::number(port)} + files);
        senders.push_back(std::move(process));
    }
    for (auto& process : senders) {
        ASSERT_TRUE(process->waitForFinished(20000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAll().toStdString();
    }
    // After the 15 outside images, one send and one echo from the station's own client: 15 + 1 =
    // 16 files, and the echo adds none.
    const StorageOutcome own = StorageSend::send(networkImage(), loopbackPeer(port), Short);
    EXPECT_TRUE(own.stored()) << own.description.toStdString();
    EXPECT_NO_THROW(DicomEcho::verify(loopbackPeer(port), Short));
    EXPECT_EQ(filesBelow(station.inbox).size(), 16);
    EXPECT_EQ(station.announced, 16);
}

TEST(StorageService, HostileUidsAreRefusedAndNothingIsWrittenAnywhere)
{
    ServiceStation station;
    const int port = station.listen();
    QTemporaryDir sources;
    const QString longUid = QStringLiteral("1.") + QString(63, QLatin1Char('2'));  // 65 characters
    // Path escapes, an absolute path, an empty UID, one over the 64-character UID limit, letters,
    // an empty component, and a slash between valid digits.
    const QString cases[] = {"../../x", "..", "/etc/x", "", longUid, "1.2.840.abc", "1.2..3", "1.2.3/../4"};
    for (const QString& uid : cases) {
        const QString path = sources.filePath(QStringLiteral("case.dcm"));
        // The source name is reused, so the previous case's file is removed before dump2dcm writes
        // the next one.
        QFile::remove(path);
        ASSERT_TRUE(craftFile(path, uid)) << uid.toStdString();
        const ToolRun run = storescu(port, {path});
        EXPECT_FALSE(run.output.contains("Received Store Response (Success)")) << uid.toStdString();
        EXPECT_TRUE(filesBelow(station.root.path() + "/station").filter(".dcm").isEmpty()) << uid.toStdString();
    }
    EXPECT_TRUE(filesBelow(station.inbox).isEmpty());
    // The inbox is root/station/scans, so ../../x would resolve to root/x.dcm. An empty root
    // listing shows no such escape happened.
    EXPECT_TRUE(QDir(station.root.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists("/etc/x.dcm"));
    // Every case that reached the service is in the log; the empty UID is
    // already refused by the sender's own DIMSE layer.
    EXPECT_EQ(station.errorLog().count("dcmServer ImageReceivedAsync"), 7) << station.errorLog().toStdString();
    EXPECT_EQ(station.announced, 0);
    // The service is still there for a proper image.
    EXPECT_TRUE(StorageSend::send(networkImage(), loopbackPeer(port), Short).stored());
}

TEST(StorageService, ADataSetLargerThanTheLimitEndsItsAssociationAndNothingIsWritten)
{
    ServiceStation station;
    // 200 * 1024 = 204800, the number the error log must name below.
    station.service.setMaxImageBytes(200 * 1024);
    const int port = station.listen();

    // By this file's own sizes, 80 KB for 200 x 200 and 320 KB for 400 x 400, this image is over
    // the limit and the 200 x 200 one sent at the end is under it.
    const StorageOutcome large = StorageSend::send(networkImage(400, 400), loopbackPeer(port), Short);  // 320 KB

    EXPECT_FALSE(large.stored());
    // An oversized data set ends its association with an abort, not with a failure status.
    EXPECT_EQ(large.result, StationError::AssociationAborted) << large.description.toStdString();
    EXPECT_TRUE(filesBelow(station.root.path() + "/station").filter(".dcm").isEmpty());
    // The service's thread logs once DCMTK has given up the association.
    QElapsedTimer waited;
    waited.start();
    // The sender already has its outcome before the entry is written, so the test polls every 20
    // ms for up to 5 seconds rather than checking once.
    while (!station.errorLog().contains("larger than 204800 bytes") && waited.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(station.errorLog().contains("larger than 204800 bytes")) << station.errorLog().toStdString();
    EXPECT_TRUE(StorageSend::send(networkImage(200, 200), loopbackPeer(port), Short).stored());
}

TEST(StorageService, ListensStopsAndRefusesAPortInUse)
{
    ServiceStation station;
    PeerProcess other(QStringLiteral("storescp"), {});
    ASSERT_TRUE(other.isListening());
    // A storescp already holds other.port(), so listen() must throw ListenFailed naming that port
    // and leave the service not listening.
    try {
        station.service.listen(other.port());
        FAIL() << "listened on a port in use";
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), StationError::ListenFailed);
        EXPECT_TRUE(e.description().contains(QString::number(other.port())));
    }
    EXPECT_FALSE(station.service.isListening());

    const int port = station.listen();
    EXPECT_TRUE(station.service.isListening());
    EXPECT_EQ(station.service.port(), port);
    // After stop() the port must refuse TCP, a second stop() must have no effect, and listening
    // again on the same port must work.
    station.service.stop();
    EXPECT_FALSE(station.service.isListening());
    EXPECT_FALSE(acceptsConnections(port));
    station.service.stop();  // again: nothing happens
    station.service.listen(port);
    EXPECT_NO_THROW(DicomEcho::verify(loopbackPeer(port), Short));

    // A caller that connects and never asks neither blocks others nor the stop.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    QElapsedTimer timer;
    timer.start();
    // The echo must be served while the silent connection is still open, and stop() must still
    // finish within 8 seconds.
    EXPECT_NO_THROW(DicomEcho::verify(loopbackPeer(port), NetworkTimeouts{2, 10, 10}));
    station.service.stop();
    EXPECT_LT(timer.elapsed(), 8000);
    ::close(silent);
}

TEST(StorageService, AFullDiskIsAnsweredOutOfResourcesLeavesNoPartialFileAndTheServiceGoesOn)
{
    ServiceStation station;
    // Declared after station, so it is destroyed first. The stop() at the end ends the service
    // before the tmpfs is unmounted.
    SmallDisk disk(station.inbox, 600);
    if (!disk.mounted())
        GTEST_SKIP() << "A small tmpfs cannot be mounted here, so a full disk cannot be made: "
                     << disk.problem().toStdString();
    const int port = station.listen();

    QStringList stored;
    int outOfResources = 0;
    // At 80 KB each, at most seven fit in 600 KB (7 x 80 = 560), and the file system's own use can
    // lower that. The checks below therefore ask only for at least 4 stored and at least 2
    // refused.
    for (int i = 0; i < 10; ++i) {  // 80 KB each into 600 KB
        const ToolkitImage image = networkImage(200, 200);
        const StorageOutcome outcome = StorageSend::send(image, loopbackPeer(port), Short);
        if (outcome.stored()) {
            stored << image.instanceUid() + QStringLiteral(".dcm");
        } else {
            // A refused image must come back as a failure status of 0xA700, with one Disk full log
            // entry per refusal.
            EXPECT_EQ(outcome.result, StationError::FailureStatus) << outcome.description.toStdString();
            EXPECT_EQ(outcome.status, 0xA700) << outcome.description.toStdString();
            ++outOfResources;
        }
    }
    EXPECT_GE(stored.size(), 4);
    EXPECT_GE(outOfResources, 2);
    stored.sort();
    EXPECT_EQ(filesBelow(station.inbox), stored);  // the complete ones only, no partial file
    for (const QString& name : stored)
        EXPECT_NO_THROW(ToolkitImage::readDicom(station.inbox + "/" + name)) << name.toStdString();
    EXPECT_EQ(station.errorLog().count("Disk full"), outOfResources) << station.errorLog().toStdString();

    // Freeing the space and sending again shows the service went on after the full disk. The new
    // file must be the only one, so no partial file was left hidden.
    for (const QString& name : stored)
        QFile::remove(station.inbox + "/" + name);
    const ToolkitImage again = networkImage(200, 200);
    EXPECT_TRUE(StorageSend::send(again, loopbackPeer(port), Short).stored());
    EXPECT_EQ(filesBelow(station.inbox), QStringList{again.instanceUid() + ".dcm"});
    station.service.stop();
}
