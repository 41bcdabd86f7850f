/*
 * Checks DicomEcho::verify against real peers on the loopback interface: a storescp that answers,
 * one that refuses associations, a listener that never speaks, and ports where nothing listens.
 * echoFailure turns the StationError thrown by verify into its number. Each outcome can then be
 * compared with the StationError constant it should produce, within a bounded time.
 */
#include "core/StationError.h"
#include "dicom_toolkit/DicomEcho.h"
#include "support/NetworkPeers.h"
#include "support/TestStation.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace station;

namespace {

DicomPeer loopbackPeer(int port, const QString& called = QStringLiteral("ARCHIVE"))
{
    // The called title defaults to ARCHIVE, the AE title the answering storescp is started with.
    return DicomPeer{QStringLiteral("127.0.0.1"), port, called, QStringLiteral("CORVANA")};
}

// The failure number of an echo, 0 when it succeeded.
int echoFailure(const DicomPeer& peer, const NetworkTimeouts& timeouts, QString* description = nullptr)
{
    try {
        DicomEcho::verify(peer, timeouts);
        return 0;
    } catch (const StationError& e) {
        if (description)
            *description = e.description();
        return e.number();
    }
}

// Short waits, so that each failing case can end well inside the 3-second bound checked below.
const NetworkTimeouts Short{2, 1, 1};

}  // namespace

TEST(DicomEcho, AnsweringNodeVerifies)
{
    test::PeerProcess storescp(QStringLiteral("storescp"), {QStringLiteral("--aetitle"), QStringLiteral("ARCHIVE")});
    ASSERT_TRUE(storescp.isListening());
    EXPECT_EQ(echoFailure(loopbackPeer(storescp.port()), Short), 0);
}

TEST(DicomEcho, EachWayOfFailingHasItsOwnNumberAndNamesTheNode)
{
    test::PeerProcess refusing(QStringLiteral("storescp"), {QStringLiteral("--refuse")});
    test::SilentListener silent;
    ASSERT_TRUE(refusing.isListening());
    ASSERT_NE(silent.port(), 0);
    // A 17-character called AE title is one more than the 16 characters a DICOM AE title holds, so
    // it counts as an invalid peer, as does port 0.
    struct Case {
        const char* what;
        DicomPeer peer;
        int number;
    } cases[] = {
        {"refused association", loopbackPeer(refusing.port()), StationError::AssociationRejected},
        {"nothing listening", loopbackPeer(test::freeLoopbackPort()), StationError::ConnectionRefused},
        {"silent after connect", loopbackPeer(silent.port()), StationError::AssociationTimeout},
        {"called AE title too long", loopbackPeer(refusing.port(), QStringLiteral("A_TITLE_OF_17_CHR")),
         StationError::InvalidPeer},
        {"no port", loopbackPeer(0), StationError::InvalidPeer},
    };
    for (const Case& c : cases) {
        QString description;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(echoFailure(c.peer, Short, &description), c.number) << c.what << ": " << description.toStdString();
        // Every failure, the silent listener included, must be reported within 3 s, and its
        // description must name the called AE title.
        EXPECT_LT(timer.elapsed(), 3000) << c.what;
        EXPECT_TRUE(description.contains(c.peer.calledAeTitle)) << description.toStdString();
    }
}
