/*
 * Drives the receiving-service status window with simulated clicks. It checks the window's
 * captions, the text and colour of the status square, the centring of that text, whether the port
 * really answers an echo, and the errors handed to the showError hook. StatusStation builds a test
 * station with the German language file and one StorageServiceControl shared by every form it
 * opens. Because of that sharing, closing and reopening a form shows that the listening state
 * outlives the window. The second test covers a zero port and a port already held by another
 * process.
 */
#include "core/StationError.h"
#include "dicom_toolkit/DicomEcho.h"
#include "output/StorageServiceControl.h"
#include "output/widgets/StoreStatusForm.h"
#include "support/NetworkPeers.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

struct StatusStation {
    TestStation station;
    Settings& settings = station.context().settings;
    // Declared after settings, which it is built from; members are initialised in declaration
    // order, so moving this above settings would hand it an unbound reference.
    StorageServiceControl control{settings, station.context().logger, station.path("station/scans")};
    std::unique_ptr<LanguageTexts> texts;
    QStringList errors;

    StatusStation()
    {
        QDir().mkpath(station.path("station/scans"));
        QDir().mkpath(station.appFolder() + "/GUI");
        // The captions compared in the tests come from this file, copied from the built station;
        // without it the expected texts would not be found.
        QFile::copy(builtStationFolder() + "/GUI/guilang.dat", station.appFolder() + "/GUI/guilang.dat");
        texts = std::make_unique<LanguageTexts>(station.appFolder(), 0);  // German
    }
    std::unique_ptr<StoreStatusForm> open()
    {
        auto form = std::make_unique<StoreStatusForm>(control, settings, *texts, station.context().logger,
                                                      "Corvana-Scan", nullptr);
        // Errors are collected rather than shown in a box, so a test can count them and no modal
        // window stops the run.
        form->showError = [this](const QString& text) { errors << text; };
        form->show();
        return form;
    }
    bool answers(int port)
    {
        try {
            // A full echo round trip, each timeout two seconds, distinguishes a port where the
            // service speaks the protocol from one that merely accepts connections; any
            // StationError counts as no answer.
            DicomEcho::verify(DicomPeer{"127.0.0.1", port, "CORVANA", "TEST"}, NetworkTimeouts{2, 2, 2});
            return true;
        } catch (const StationError&) {
            return false;
        }
    }
};

QColor squareColour(const StoreStatusForm& form)
{
    return form.statusSquare()->palette().color(QPalette::Window);
}

}  // namespace

TEST(StoreStatusForm, StartAndStopByHandShowTheStateInTheSquare)
{
    StatusStation s;
    s.settings.ReceivingPort = freeLoopbackPort();
    auto form = s.open();
    EXPECT_EQ(form->windowTitle(), "DICOM-Empfang");
    EXPECT_EQ(form->startButton()->text(), "Empfang starten");
    EXPECT_EQ(form->portLabel()->text(), QString::number(s.settings.ReceivingPort));
    EXPECT_EQ(form->statusText()->text(), "OFFLINE");
    EXPECT_EQ(squareColour(*form), QColor(255, 0, 0));

    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    EXPECT_EQ(form->statusText()->text(), "ONLINE");
    EXPECT_EQ(squareColour(*form), QColor(0, 255, 0));
    const QRect square = form->statusSquare()->rect(), text = form->statusText()->geometry();
    // The text label must sit centred in the square: its offset is half the leftover width and
    // height, with integer division as the code computes it.
    EXPECT_EQ(text.left(), (square.width() - text.width()) / 2);
    EXPECT_EQ(text.top(), (square.height() - text.height()) / 2);
    EXPECT_TRUE(s.answers(s.settings.ReceivingPort));
    form->grab().save(QDir::tempPath() + "/StoreStatusForm-online.png");

    QTest::mouseClick(form->startButton(), Qt::LeftButton);  // a second press does nothing
    EXPECT_TRUE(s.errors.isEmpty());

    // Closing leaves the service listening; reopening shows it.
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(s.control.isListening());
    // Assigning destroys the old form; the new one must read its state from the same control that
    // is still listening.
    form = s.open();
    EXPECT_EQ(form->statusText()->text(), "ONLINE");

    QTest::mouseClick(form->stopButton(), Qt::LeftButton);
    EXPECT_EQ(form->statusText()->text(), "OFFLINE");
    EXPECT_EQ(squareColour(*form), QColor(255, 0, 0));
    EXPECT_FALSE(s.control.isListening());
}

TEST(StoreStatusForm, WithoutAPortStartDoesNothingAndAPortInUseIsReported)
{
    StatusStation s;
    // Port 0 stands for no port: start must neither listen nor report anything.
    s.settings.ReceivingPort = 0;
    auto form = s.open();
    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    EXPECT_FALSE(s.control.isListening());
    EXPECT_TRUE(s.errors.isEmpty());

    // Another process already holds a free loopback port, so starting there must report one error
    // naming that port, stay OFFLINE and write the click handler's name to the error log.
    PeerProcess other(QStringLiteral("storescp"), {});
    ASSERT_TRUE(other.isListening());
    s.settings.ReceivingPort = other.port();
    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    ASSERT_EQ(s.errors.size(), 1);
    EXPECT_TRUE(s.errors[0].contains(QString::number(other.port())));
    EXPECT_EQ(form->statusText()->text(), "OFFLINE");
    EXPECT_TRUE(s.station.readFile("Logs/Error.log").contains("StoreStatusForm cmdStartListen_Click"));
}
