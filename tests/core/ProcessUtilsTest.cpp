#include "core/ProcessUtils.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

using namespace station;

TEST(ProcessUtils, FindsARunningProgramByPathAndSeesItEnd)
{
    QProcess sleeper;
    sleeper.start("/bin/sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 pid = ProcessUtils::FindProcessByPath("/BIN/SLEEP");  // compared in lower case
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(ProcessUtils::IsProcessRunning(sleeper.processId()));
    EXPECT_TRUE(ProcessUtils::TerminateProcess(sleeper.processId()));
    sleeper.waitForFinished();
    EXPECT_FALSE(ProcessUtils::IsProcessRunning(sleeper.processId()));
    EXPECT_FALSE(ProcessUtils::IsProcessRunning(0));
    EXPECT_FALSE(ProcessUtils::IsProcessRunning(-5));
    EXPECT_EQ(ProcessUtils::FindProcessByPath("/no/such/program/zevirev"), 0);
}
