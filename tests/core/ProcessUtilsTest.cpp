/*
 * Starts real child programs through QProcess to check finding, recognising and ending processes
 * on a POSIX system. TerminateProcess asks a program to stop and, once a timeout in milliseconds
 * has passed, ends it by force, while the caller's event loop keeps running. ProcessTerminator
 * does the same work in the background and reports the outcome through its finished signal.
 * Invalid ids, the station's own id and ids of programs that have already ended are refused.
 */
#include "core/ProcessTerminator.h"
#include "core/ProcessUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace station;

TEST(ProcessUtils, FindsARunningProgramByPathAndSeesItEnd)
{
    QProcess sleeper;
    sleeper.start("/bin/sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());
    // The path is compared in lower case, so the upper-case form still finds the running
    // /bin/sleep.
    const qint64 pid = ProcessUtils::FindProcessByPath("/BIN/SLEEP");  // compared in lower case
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(ProcessUtils::IsProcessRunning(sleeper.processId()));
    // An id names a program only while that program runs under it.
    EXPECT_TRUE(ProcessUtils::RunsProgram(sleeper.processId(), "/bin/sleep"));
    EXPECT_FALSE(ProcessUtils::RunsProgram(sleeper.processId(), "/gdt/zevirev"));
    EXPECT_TRUE(ProcessUtils::TerminateProcess(sleeper.processId()));
    sleeper.waitForFinished();
    // After waitForFinished the child has been reaped, so its id no longer names a running
    // program.
    EXPECT_FALSE(ProcessUtils::IsProcessRunning(sleeper.processId()));
    EXPECT_FALSE(ProcessUtils::RunsProgram(sleeper.processId(), "/bin/sleep"));
    EXPECT_FALSE(ProcessUtils::IsProcessRunning(0));
    EXPECT_FALSE(ProcessUtils::IsProcessRunning(-5));
    EXPECT_EQ(ProcessUtils::FindProcessByPath("/no/such/program/zevirev"), 0);
}

TEST(ProcessUtils, TerminationEndsAProgramThatIgnoresTheRequestToStop)
{
    QProcess stubborn;
    stubborn.start("/bin/sh", {"-c", "trap '' TERM; exec sleep 30"});
    ASSERT_TRUE(stubborn.waitForStarted());
    QThread::msleep(100);  // let the shell set its trap before it execs
    // The shell ignores SIGTERM and sleep keeps that across exec, so after 200 ms the program must
    // be ended by force, which QProcess reports as a crash exit.
    EXPECT_TRUE(ProcessUtils::TerminateProcess(stubborn.processId(), 200));
    EXPECT_FALSE(ProcessUtils::IsProcessRunning(stubborn.processId()));
    stubborn.waitForFinished();
    EXPECT_EQ(stubborn.exitStatus(), QProcess::CrashExit);
    // No such process; and never a whole process group or the station itself.
    EXPECT_FALSE(ProcessUtils::TerminateProcess(stubborn.processId()));
    EXPECT_FALSE(ProcessUtils::TerminateProcess(0));
    EXPECT_FALSE(ProcessUtils::TerminateProcess(-1));
    // For kill, 0 would address the caller's process group and -1 every process, so both are
    // refused, like the station's own id.
    EXPECT_FALSE(ProcessUtils::TerminateProcess(QCoreApplication::applicationPid()));
}

TEST(ProcessUtils, TheWindowThreadKeepsServingEventsWhileAStubbornProgramEnds)
{
    QProcess stubborn;
    stubborn.start("/bin/sh", {"-c", "trap '' TERM; exec sleep 30"});
    ASSERT_TRUE(stubborn.waitForStarted());
    QThread::msleep(100);  // let the shell set its trap before it execs
    int ticks = 0;
    QTimer repaint;  // stands in for the window's own timers and repaints
    repaint.setInterval(20);
    QObject::connect(&repaint, &QTimer::timeout, [&] { ++ticks; });
    repaint.start();
    EXPECT_TRUE(ProcessUtils::TerminateProcess(stubborn.processId(), 300));
    // With a 20 ms timer and a 300 ms wait, at least five ticks show that the wait kept processing
    // events instead of blocking.
    EXPECT_GE(ticks, 5) << "the caller's thread was blocked while the program ended";
    EXPECT_FALSE(ProcessUtils::IsProcessRunning(stubborn.processId()));

    // Without waiting at all: the end is announced.
    QProcess sleeper;
    sleeper.start("/bin/sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    ProcessTerminator terminator;
    QList<std::pair<qint64, bool>> ended;
    QObject::connect(&terminator, &ProcessTerminator::finished,
                     [&](qint64 pid, bool result) { ended.append({pid, result}); });
    // start returns at once; the result arrives only through finished while events are processed,
    // so nothing has been recorded yet.
    ASSERT_TRUE(terminator.start(pid, 1000));
    EXPECT_TRUE(terminator.isRunning());
    EXPECT_TRUE(ended.isEmpty());
    QElapsedTimer waited;
    waited.start();
    // Waits up to five seconds, processing events in 50 ms slices, for the one finished signal.
    while (ended.isEmpty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0].first, pid);
    EXPECT_TRUE(ended[0].second);
    // Id 0 is refused before any work starts.
    EXPECT_FALSE(terminator.start(0, 100));
}
