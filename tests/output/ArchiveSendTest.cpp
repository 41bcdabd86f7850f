/*
 * Sends images through ArchiveSend to storescp peer processes on loopback ports. The tests check
 * what arrives, the signals, the dialogs and the archived marks. Node wraps a storing peer with a
 * temporary inbox and counts its files. Sender bundles a SendStation, scripted dialogs and an
 * ArchiveSend whose refresh callback rewrites the patient ID, so received files show the refresh.
 * SendImage takes either ticked thumbnails with what addImage returned or one shown image, and the
 * tests check that a batch visits the nodes in order.
 */
#include "SendStation.h"
#include "core/StationError.h"
#include "dicom_toolkit/StorageService.h"
#include "output/ArchiveSend.h"
#include "support/NetworkPeers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

// A storage node that keeps what it receives.
struct Node {
    QTemporaryDir received;
    // --unique-filenames keeps repeated stores of one image as separate files, so count sees every
    // store.
    PeerProcess storescp{QStringLiteral("storescp"),
                        {QStringLiteral("--unique-filenames"), QStringLiteral("--output-directory"), received.path()}};
    int port() const { return storescp.port(); }
    // Counts every file under the inbox.
    int count() const { return int(filesBelow(received.path()).size()); }
};

struct Sender {
    SendStation station;
    ScriptedDialogs dialogs;
    // The callback sets tag (0010,0020), which patientId reads back, to P-REFRESHED.
    ArchiveSend send{station.context().settings, station.context().logger, station.context().messages,
                     *station.db, dialogs, [](ToolkitImage& image) { image.setAttribute(0x0010, 0x0020, QStringLiteral("P-REFRESHED")); }};
};

}  // namespace

TEST(ArchiveSend, ABatchGoesToEveryNodeInOrderAndEveryStoredImageIsMarked)
{
    Node first, second;
    ASSERT_TRUE(first.storescp.isListening() && second.storescp.isListening());
    Sender s;
    s.station.setNode(1, "FIRST", first.port());
    s.station.setNode(2, "SECOND", second.port());
    QList<ArchiveSend::TickedImage> ticked;
    QStringList uids;
    // Thumbnail indices 1, 2 and 4. The third archived signal must carry 4.
    for (int index : {1, 2, 4}) {
        const ToolkitImage image = networkImage();
        ticked.append({index, s.station.addImage(image)});
        uids << image.instanceUid();
    }
    QSignalSpy status(&s.send, &ArchiveSend::statusText);
    QSignalSpy archivedBoxes(&s.send, &ArchiveSend::thumbnailArchived);
    QSignalSpy started(&s.send, &ArchiveSend::batchStarted);
    QSignalSpy progressed(&s.send, &ArchiveSend::imageDone);
    QSignalSpy finished(&s.send, &ArchiveSend::batchFinished);
    QSignalSpy busy(&s.send, &ArchiveSend::busyChanged);

    // A null shown image selects the batch path.
    s.send.SendImage(ticked, nullptr);

    EXPECT_EQ(first.count(), 3);
    EXPECT_EQ(second.count(), 3);
    QStringList texts;
    for (const auto& signal : status)
        texts << signal.at(0).toString();
    const QString toFirst = "Sending image to FIRST ... please wait!", toSecond = "Sending image to SECOND ... please wait!";
    // Each image gets one status line per node, in node order, and an empty text clears the status
    // at the end: three images give six lines and the blank.
    EXPECT_EQ(texts, QStringList({toFirst, toSecond, toFirst, toSecond, toFirst, toSecond, ""}));
    for (const QString& uid : uids)
        EXPECT_TRUE(s.station.isArchived(uid)) << uid.toStdString();
    ASSERT_EQ(archivedBoxes.size(), 3);
    EXPECT_EQ(archivedBoxes[2].at(0).toInt(), 4);
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].at(0).toInt(), 3);
    EXPECT_EQ(progressed.size(), 3);
    EXPECT_EQ(finished.size(), 1);
    // One summary: stored over total, then station message 65.
    EXPECT_EQ(s.dialogs.summaries, QStringList{"3 / 3 " + s.station.message(65)});
    EXPECT_TRUE(s.dialogs.retries.isEmpty());
    // busyChanged fires exactly twice, true at the start and false at the end.
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0].at(0).toBool());
    EXPECT_FALSE(busy[1].at(0).toBool());
    // The refreshed attributes left with the image.
    const QStringList files = filesBelow(first.received.path());
    EXPECT_EQ(ToolkitImage::readDicom(first.received.filePath(files[0])).patientId(), "P-REFRESHED");
}

TEST(ArchiveSend, AFailingNodeAsksRetryOrCancelAndCancelMarksNothing)
{
    // This peer refuses every association.
    PeerProcess refusing(QStringLiteral("storescp"), {QStringLiteral("--refuse")});
    Node second;
    ASSERT_TRUE(refusing.isListening() && second.storescp.isListening());
    Sender s;
    s.station.setNode(1, "FIRST", refusing.port());
    s.station.setNode(2, "SECOND", second.port());
    const ToolkitImage a = networkImage(), b = networkImage();
    QSignalSpy archivedBoxes(&s.send, &ArchiveSend::thumbnailArchived);

    s.send.SendImage({{1, s.station.addImage(a)}, {2, s.station.addImage(b)}}, nullptr);

    // One retry prompt: message 8, CR LF and the failing node's title. No retry follows, and the
    // batch ends.
    EXPECT_EQ(s.dialogs.retries, QStringList{s.station.message(8) + "\r\nFIRST"});
    EXPECT_EQ(second.count(), 1);  // the batch stopped after the first image
    EXPECT_FALSE(s.station.isArchived(a.instanceUid()));
    EXPECT_TRUE(archivedBoxes.isEmpty());
    // The summary counts 0 of 2 and adds message 45.
    EXPECT_EQ(s.dialogs.summaries, QStringList{"0 / 2 " + s.station.message(45)});
    const QByteArray log = s.station.errorLog();
    // The error log must name the association with FIRST and the StartTransfer step.
    EXPECT_TRUE(log.contains(" 31106 DICOM storage association request with FIRST at 127.0.0.1"));
    EXPECT_TRUE(log.contains("MainForm StartTransfer"));
}

TEST(ArchiveSend, RetryOnceTheNodeIsBackSendsToEveryNodeAgainAndMarks)
{
    const int firstPort = freeLoopbackPort();  // nothing listens there yet
    Node second;
    ASSERT_TRUE(second.storescp.isListening());
    Sender s;
    s.station.setNode(1, "FIRST", firstPort);
    s.station.setNode(2, "SECOND", second.port());
    QTemporaryDir firstReceived;
    std::unique_ptr<PeerProcess> first;
    // The retry answer first starts a peer on the free port, so the repeated send finds node 1
    // listening.
    s.dialogs.onRetry = [&](const QString&) {
        first = std::make_unique<PeerProcess>(QStringLiteral("storescp"),
                                              QStringList{QStringLiteral("--output-directory"), firstReceived.path()},
                                              firstPort);
        return TransferDialogs::Choice::Retry;
    };
    const ToolkitImage image = networkImage();

    s.send.SendImage({{1, s.station.addImage(image)}}, nullptr);

    ASSERT_TRUE(first && first->isListening());
    EXPECT_EQ(s.dialogs.retries.size(), 1);
    // Node 1 receives the image once, on the retry.
    EXPECT_EQ(filesBelow(firstReceived.path()).size(), 1);
    EXPECT_EQ(second.count(), 2);  // it had the image already and gets it again
    EXPECT_TRUE(s.station.isArchived(image.instanceUid()));
    // After the retry the summary reports 1 of 1 with message 65.
    EXPECT_EQ(s.dialogs.summaries, QStringList{"1 / 1 " + s.station.message(65)});
}

TEST(ArchiveSend, ASingleSendIsMarkedOnlyWhenNodeOneStoredIt)
{
    Node good;
    SilentListener silent;
    // A node that answers "out of resources": its inbox does not exist.
    QTemporaryDir nowhere;
    Logger serviceLog(nowhere.path());
    StorageService full(nowhere.filePath("missing"), serviceLog);
    // A port is chosen here and the in-process service listens on it.
    const int fullPort = freeLoopbackPort();
    full.listen(fullPort);
    ASSERT_TRUE(good.storescp.isListening());
    // Only node 1 decides the mark. A silent node 2 still leaves the image marked, but a silent or
    // full node 1 does not.
    struct Case {
        const char* what;
        int firstPort;
        int secondPort;  // 0: not configured
        bool archived;
        const char* failedNode;  // "" when all stored
    } cases[] = {
        {"node 1 alone stores", good.port(), 0, true, ""},
        {"node 2 silent", good.port(), silent.port(), true, "SECOND"},
        {"node 1 silent", silent.port(), good.port(), false, "FIRST"},
        {"node 1 out of resources", fullPort, 0, false, "FIRST"},
    };
    for (const Case& c : cases) {
        Sender s;
        s.station.setNode(1, "FIRST", c.firstPort);
        if (c.secondPort)
            s.station.setNode(2, "SECOND", c.secondPort);
        ToolkitImage shown = networkImage(128, 96);
        shown.setAttribute(0x0019, 0x0022, 1);  // turned a quarter on screen
        s.station.addImage(shown);
        QSignalSpy archived(&s.send, &ArchiveSend::imageArchived);
        const int before = good.count();

        // An empty ticked list with a shown image selects the single-image path. It reports
        // through success or failure dialogs, never retry or summary.
        s.send.SendImage({}, &shown);

        EXPECT_EQ(s.station.isArchived(shown.instanceUid()), c.archived) << c.what;
        EXPECT_EQ(archived.size(), c.archived ? 1 : 0) << c.what;
        if (QString(c.failedNode).isEmpty()) {
            EXPECT_EQ(s.dialogs.successes, QStringList{s.station.message(9)}) << c.what;
            EXPECT_TRUE(s.dialogs.failures.isEmpty()) << c.what;
        } else {
            EXPECT_EQ(s.dialogs.failures, QStringList{s.station.message(8) + "\r\n" + c.failedNode}) << c.what;
        }
        EXPECT_TRUE(s.dialogs.retries.isEmpty() && s.dialogs.summaries.isEmpty()) << c.what;
        // Checked only when the good node received something in this case.
        if (good.count() > before) {
            // The turn left in the pixels; the image on screen is untouched.
            const QStringList files = filesBelow(good.received.path());
            const ToolkitImage received = ToolkitImage::readDicom(good.received.filePath(files.last()));
            // The 128 x 96 image arrives 96 wide: the quarter turn is applied to the sent pixels.
            EXPECT_EQ(received.width(), 96) << c.what;
            EXPECT_EQ(shown.width(), 128) << c.what;
        }
    }
    // Stops the in-process storage service once all cases have run.
    full.stop();
}
