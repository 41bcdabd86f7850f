/*
 * Checks that sending an image to a node which accepts the connection but never answers keeps the
 * Qt event loop running. BusyWindow asks for a repaint on every 20 ms tick and counts both ticks
 * and paints. Counting starts when the send reports busy. Once SendImage returns, at least 40 of
 * each must have happened, and the elapsed time must show the association timeout ran out. The
 * progress form must also read 100 % and exactly one retry must have been asked of the scripted
 * dialogs.
 */
#include "SendStation.h"
#include "output/ArchiveSend.h"
#include "output/widgets/TransferForm.h"
#include "support/NetworkPeers.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

// A window that asks to be painted on every tick of its timer and counts both.
class BusyWindow : public QWidget {
public:
    BusyWindow()
    {
        resize(200, 100);
        connect(&timer, &QTimer::timeout, this, [this] {
            ++ticks;
            update();
        });
        // At 20 ms a tick, the 1900 ms the send must last gives room for about 95 ticks, so the
        // threshold of 40 tolerates a loaded machine but still fails if the loop stood still.
        timer.start(20);
    }
    QTimer timer;
    int ticks = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::gray);
    }
};

}  // namespace

TEST(SendRepaint, TheWindowKeepsPaintingWhileANodeNeverAnswers)
{
    SilentListener silent;
    SendStation station;
    // A two-second timeout, checked below as at least 1900 ms of elapsed time.
    station.context().settings.AssociationTimeout = 2;
    station.setNode(1, "SILENT", silent.port());
    ScriptedDialogs dialogs;
    ArchiveSend send(station.context().settings, station.context().logger, station.context().messages, *station.db,
                     dialogs, {});
    BusyWindow window;
    window.show();
    LanguageTexts texts(station.appFolder(), 1);
    TransferForm progress(texts, station.context().logger, &window);
    QObject::connect(&send, &ArchiveSend::batchStarted, &progress, [&](int n) { progress.start(0, n); });
    QObject::connect(&send, &ArchiveSend::imageDone, &progress, &TransferForm::UpdateProgress);
    int ticksAtStart = 0, paintsAtStart = 0;
    // The baseline is taken when the send turns busy, so ticks and paints from showing the window
    // are not counted toward the 40.
    QObject::connect(&send, &ArchiveSend::busyChanged, &window, [&](bool busy) {
        if (busy) {
            ticksAtStart = window.ticks;
            paintsAtStart = window.paints;
        }
    });

    QElapsedTimer elapsed;
    elapsed.start();
    // The checks right after this call read counters that can only have grown while it ran, so
    // they see what the event loop did during the send.
    send.SendImage({{1, station.addImage(networkImage())}}, nullptr);

    EXPECT_GE(elapsed.elapsed(), 1900);  // the association timeout ran out
    const int ticks = window.ticks - ticksAtStart, paints = window.paints - paintsAtStart;
    EXPECT_GE(ticks, 40) << "the timer stood still during the send";
    EXPECT_GE(paints, 40) << "the window was not repainted during the send";
    EXPECT_EQ(progress.progressBar()->text(), "100 %");
    EXPECT_EQ(dialogs.retries.size(), 1);
}
