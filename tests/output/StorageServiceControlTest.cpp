/*
 * Tests StorageServiceControl, which starts, moves and stops a DICOM storage listener from the
 * station's settings. Each test changes fields of the settings the control was built with, then
 * makes the call that should act on them. Listening is checked from outside, with a DICOM echo to
 * the loopback port and with plain connection attempts. Received images are checked through the
 * imageReceived signal, whose argument is the path of the stored file.
 */
#include "core/StationError.h"
#include "dicom_toolkit/DicomEcho.h"
#include "dicom_toolkit/StorageSend.h"
#include "support/images/NetworkImages.h"
#include "output/StorageServiceControl.h"
#include "support/NetworkPeers.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

// True only if an echo to the loopback port finishes within the two-second timeouts. Any
// StationError, such as a refused or timed-out association, counts as no answer, so callers can
// assert either outcome.
bool answersEcho(int port)
{
    try {
        DicomEcho::verify(DicomPeer{"127.0.0.1", port, "CORVANA", "TEST"}, NetworkTimeouts{2, 2, 2});
        return true;
    } catch (const StationError&) {
        return false;
    }
}

// Member order matters: station is declared first, so settings and control can bind to its context
// when they are initialised. The scans folder is created in the body, after control exists but
// before any test listens.
struct ControlStation {
    TestStation station;
    Settings& settings = station.context().settings;
    StorageServiceControl control{settings, station.context().logger, station.path("station/scans")};
    ControlStation() { QDir().mkpath(station.path("station/scans")); }
};

}  // namespace

// Listening needs both AutoListen set and a nonzero port. With AutoListen 0, or with port 0,
// startAtLoad leaves the service off.
TEST(StorageServiceControl, StartsAtLoadOnlyWhenConfigured)
{
    struct Case {
        qint16 autoListen;
        bool withPort;
        bool listens;
    } cases[] = {{1, true, true}, {0, true, false}, {1, false, false}};
    for (const Case& c : cases) {
        ControlStation s;
        s.settings.AutoListen = c.autoListen;
        // Each case has its own ControlStation and a fresh free port, so a listener from an
        // earlier case cannot hold the port.
        s.settings.ReceivingPort = c.withPort ? freeLoopbackPort() : 0;
        s.control.startAtLoad();
        EXPECT_EQ(s.control.isListening(), c.listens) << c.autoListen << c.withPort;
        if (c.listens) {
            EXPECT_TRUE(answersEcho(s.settings.ReceivingPort));
        }
    }
}

TEST(StorageServiceControl, OptionsMoveTheServiceToANewPortAndNeverStopIt)
{
    ControlStation s;
    QSignalSpy changes(&s.control, &StorageServiceControl::listeningChanged);
    s.settings.AutoListen = 0;
    s.settings.ReceivingPort = freeLoopbackPort();
    // The argument is the previous port. With AutoListen 0 and nothing running, nothing starts.
    s.control.applyOptions(0);
    EXPECT_FALSE(s.control.isListening());  // not enabled

    s.settings.AutoListen = 1;
    s.control.applyOptions(s.settings.ReceivingPort);  // newly enabled
    ASSERT_TRUE(s.control.isListening());
    const int oldPort = s.settings.ReceivingPort;

    s.settings.ReceivingPort = freeLoopbackPort();
    s.settings.AutoListen = 0;  // off now: only the next start stays quiet
    // While running, AutoListen 0 does not stop the service. A changed port makes it listen on the
    // new port and close the old one.
    s.control.applyOptions(oldPort);
    EXPECT_TRUE(s.control.isListening());
    EXPECT_EQ(s.control.listeningPort(), s.settings.ReceivingPort);
    EXPECT_TRUE(answersEcho(s.settings.ReceivingPort));
    EXPECT_FALSE(acceptsConnections(oldPort));

    const int current = s.settings.ReceivingPort;
    s.settings.ReceivingPort = 0;  // no port: it stays where it is
    s.control.applyOptions(current);
    EXPECT_TRUE(answersEcho(current));

    // A port in use is reported and leaves the service where it was. (The
    // program started meanwhile must not inherit the listening socket:
    // stopping below proves the port is free again.)
    PeerProcess other(QStringLiteral("storescp"), {});
    ASSERT_TRUE(other.isListening());
    s.settings.ReceivingPort = other.port();
    // A failed move throws StationError but keeps the listener on the old port, still answering
    // echoes.
    EXPECT_THROW(s.control.applyOptions(current), StationError);
    EXPECT_TRUE(s.control.isListening());
    EXPECT_TRUE(answersEcho(current));

    s.control.stopListening();
    EXPECT_FALSE(s.control.isListening());
    EXPECT_FALSE(acceptsConnections(current));
    // Only start and stop emitted listeningChanged; moving the port did not.
    EXPECT_EQ(changes.size(), 2);  // on, off
}

TEST(StorageServiceControl, AnnouncesEachReceivedImageOnItsOwnThread)
{
    ControlStation s;
    s.settings.ReceivingPort = freeLoopbackPort();
    s.control.startListening();
    QSignalSpy received(&s.control, &StorageServiceControl::imageReceived);
    const ToolkitImage image = networkImage();

    // The send returns once the peer has stored the image, but the signal may not have arrived
    // yet.
    ASSERT_TRUE(StorageSend::send(image, loopbackPeer(s.settings.ReceivingPort), NetworkTimeouts{2, 2, 2}).stored());

    // wait runs the event loop for up to five seconds. The path is the scans folder plus the
    // instance UID plus ".dcm".
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received[0].at(0).toString(), s.station.path("station/scans/") + image.instanceUid() + ".dcm");
    EXPECT_TRUE(QFile::exists(received[0].at(0).toString()));
}
