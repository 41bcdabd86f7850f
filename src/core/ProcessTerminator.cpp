/*
 * Ends one process at a time by id without blocking the caller: start() sends SIGTERM and starts
 * the poll timer, whose ticks run check() until it emits finished() and stops the timer.
 */
#include "core/ProcessTerminator.h"

#include "core/ProcessUtils.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/types.h>

namespace station {

ProcessTerminator::ProcessTerminator(QObject* parent) : QObject(parent)
{
    poll_.setInterval(PollMs);
    connect(&poll_, &QTimer::timeout, this, &ProcessTerminator::check);
}

bool ProcessTerminator::start(qint64 pid, int graceMs)
{
    if (isRunning() || pid <= 0 || pid == QCoreApplication::applicationPid() || !ProcessUtils::IsProcessRunning(pid))
        return false;
    if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0)
        return false;
    pid_ = pid;
    graceMs_ = graceMs;
    killed_ = false;
    waited_.start();
    poll_.start();
    return true;
}

void ProcessTerminator::check()
{
    if (!ProcessUtils::IsProcessRunning(pid_)) {
        poll_.stop();
        emit finished(pid_, true);
        return;
    }
    // With graceMs 2000, SIGKILL goes out at the first tick past 2000 ms. The clock then restarts,
    // so finished(false) comes about 1000 ms later if the process is still listed.
    if (!killed_ && waited_.elapsed() >= graceMs_) {
        // A program that ignores the request must not keep running while the
        // station believes it stopped.
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
        killed_ = true;
        waited_.restart();
    } else if (killed_ && waited_.elapsed() >= KillWaitMs) {
        poll_.stop();
        emit finished(pid_, false);
    }
}

}  // namespace station
