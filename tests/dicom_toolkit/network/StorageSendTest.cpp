/*
 * Tests StorageSend::send against real peers on the loopback interface: storescp processes started
 * through PeerProcess, a SilentListener, and a free port where nothing listens. Each test checks
 * the returned StorageOutcome. Where a peer stored the image, the test reads the received file
 * back to compare its UID, patient name, pixels or transfer syntax. The last test checks
 * StorageOutcome::statusCountsAsStored without any network.
 */
#include "support/images/NetworkImages.h"
#include "core/StationError.h"
#include "dicom_toolkit/StorageSend.h"
#include "support/NetworkPeers.h"
#include "support/TestStation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

// Short timeouts for every send. Each failure case below must end in under 2.5 seconds, and the
// peer that sleeps 3 seconds must be given up on before it answers.
const NetworkTimeouts Short{2, 1, 1};

}  // namespace

TEST(StorageSend, TheNodeReceivesTheImageWithItsUidAndPixels)
{
    QTemporaryDir received;
    // The .dcm extension and a fresh temporary folder make the one file storescp writes easy to
    // find and read back.
    PeerProcess storescp(QStringLiteral("storescp"), {QStringLiteral("--output-directory"), received.path(),
                                                      QStringLiteral("--filename-extension"), QStringLiteral(".dcm")});
    ASSERT_TRUE(storescp.isListening());
    const ToolkitImage image = networkImage();

    const StorageOutcome outcome = StorageSend::send(image, loopbackPeer(storescp.port()), Short);

    EXPECT_TRUE(outcome.stored()) << outcome.description.toStdString();
    EXPECT_EQ(outcome.status, 0);
    const QStringList files = filesBelow(received.path());
    ASSERT_EQ(files.size(), 1);
    const ToolkitImage back = ToolkitImage::readDicom(received.filePath(files[0]));
    EXPECT_EQ(back.instanceUid(), image.instanceUid());
    EXPECT_EQ(back.patientName(), "Muster^Hans");
    EXPECT_TRUE(samePixels(back, image));
}

TEST(StorageSend, OffersTheImagesOwnSyntaxAndFallsBackToUncompressed)
{
    // Each syntax is written into the source file itself, so the image carries its own syntax. In
    // the third case a peer that accepts only implicit still gets the explicit image, stored as
    // implicit.
    const QString implicitSyntax = QStringLiteral("1.2.840.10008.1.2");
    const QString explicitSyntax = QStringLiteral("1.2.840.10008.1.2.1");
    struct Case {
        QString imageSyntax;
        const char* storescpOption;  // +xa any (prefers explicit), +xi implicit only
        QString expected;
    } cases[] = {
        {implicitSyntax, "+xa", implicitSyntax},
        {explicitSyntax, "+xa", explicitSyntax},
        {explicitSyntax, "+xi", implicitSyntax},
    };
    // Each case gets its own source file, receive folder and storescp process, so a file from one
    // case can never be counted in another.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.dcm");
        networkImage().writeDicom(source, c.imageSyntax);
        const ToolkitImage image = ToolkitImage::readDicom(source);
        QTemporaryDir received;
        PeerProcess storescp(QStringLiteral("storescp"),
                             {QString::fromLatin1(c.storescpOption), QStringLiteral("--output-directory"),
                              received.path()});
        ASSERT_TRUE(storescp.isListening());
        const StorageOutcome outcome = StorageSend::send(image, loopbackPeer(storescp.port()), Short);
        ASSERT_TRUE(outcome.stored()) << outcome.description.toStdString();
        const QStringList files = filesBelow(received.path());
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(fileTransferSyntax(received.filePath(files[0])), c.expected)
            << c.imageSyntax.toStdString() << " " << c.storescpOption;
    }
}

TEST(StorageSend, NothingCountsAsStoredUnlessTheNodeSaidSo)
{
    // Each peer fails at a different stage: association rejected, TCP connection refused,
    // association request never answered, and C-STORE response later than the timeout.
    PeerProcess refusing(QStringLiteral("storescp"), {QStringLiteral("--refuse")});
    PeerProcess sleepy(QStringLiteral("storescp"), {QStringLiteral("--sleep-during"), QStringLiteral("3")});
    SilentListener silent;
    ASSERT_TRUE(refusing.isListening());
    ASSERT_TRUE(sleepy.isListening());
    struct Case {
        const char* what;
        int port;
        int number;
    } cases[] = {
        {"association refused", refusing.port(), StationError::AssociationRejected},
        {"nothing listening", freeLoopbackPort(), StationError::ConnectionRefused},
        {"accepts TCP, never answers", silent.port(), StationError::AssociationTimeout},
        {"no C-STORE answer in time", sleepy.port(), StationError::DimseTimeout},
    };
    const ToolkitImage image = networkImage();
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        const StorageOutcome outcome = StorageSend::send(image, loopbackPeer(c.port), Short);
        EXPECT_FALSE(outcome.stored()) << c.what;
        EXPECT_EQ(outcome.result, c.number) << c.what << ": " << outcome.description.toStdString();
        // Whatever the failure, the description must name the peer and its address, so a log line
        // shows which node failed.
        EXPECT_TRUE(outcome.description.contains("ARCHIVE at 127.0.0.1")) << outcome.description.toStdString();
        // A send that waits past the configured timeouts fails here even when the error number is
        // right.
        EXPECT_LT(timer.elapsed(), 2500) << c.what;
    }
    // A default-constructed image has no instance UID, and sending it must not count as stored
    // even toward a live peer.
    const StorageOutcome noUid = StorageSend::send(ToolkitImage(), loopbackPeer(refusing.port()), Short);
    EXPECT_FALSE(noUid.stored());
}

TEST(StorageSend, WarningStatusesCountAsStoredFailuresDoNot)
{
    struct Case {
        quint16 status;
        bool stored;
    } cases[] = {{0x0000, true},  {0xB000, true},  {0xB007, true},  {0xB006, true}, {0x0001, true},
                 {0xA700, false}, {0xA900, false}, {0xC000, false}, {0x0122, false}, {0x0110, false}};
    for (const Case& c : cases)
        EXPECT_EQ(StorageOutcome::statusCountsAsStored(c.status), c.stored) << std::hex << c.status;
}
