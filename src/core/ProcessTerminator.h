#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace station {

// Ends another process without holding up the thread that asks for it: the
// process is asked to stop (SIGTERM), watched on a timer and killed
// (SIGKILL) when it is still there after the grace time. finished() tells
// whether it has ended. Only the process id is used, as the station hands
// out no other handle to the programs it starts.
class ProcessTerminator : public QObject {
    Q_OBJECT
public:
    static constexpr int PollMs = 20;
    static constexpr int KillWaitMs = 1000;

    explicit ProcessTerminator(QObject* parent = nullptr);

    // False, and no finished(), for an id that names no running process or
    // that must never be ended (0 and negative ids reach whole process
    // groups; the station itself). One process at a time.
    bool start(qint64 pid, int graceMs);
    bool isRunning() const { return poll_.isActive(); }

signals:
    void finished(qint64 pid, bool ended);

private:
    void check();

    QTimer poll_;
    QElapsedTimer waited_;
    qint64 pid_ = 0;
    int graceMs_ = 0;
    bool killed_ = false;
};

}  // namespace station
