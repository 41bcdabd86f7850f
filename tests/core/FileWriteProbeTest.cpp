#include "core/FileWriteProbe.h"
#include "support/TestStation.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace station;

TEST(FileWriteProbe, AWriterOpeningTheFileWhileItIsProbedNeverKillsTheProber)
{
    test::TestStation station;
    const QString path = station.path("station/picture.tif");
    station.writeFile("picture.tif", "picture");
    // A real writer in a process of its own, opening the file for writing over and over.
    QProcess writer;
    writer.start("/bin/sh", {"-c", "while :; do : >> \"$1\"; done", "sh", path});
    ASSERT_TRUE(writer.waitForStarted());

    // The prober in a process of its own too, so that a fatal signal shows as its end.
    const pid_t prober = ::fork();
    ASSERT_GE(prober, 0);
    if (prober == 0) {
        for (int i = 0; i < 40000; ++i)
            FileWriteProbe::check(path);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(prober, &status, 0);
    writer.kill();
    writer.waitForFinished();
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST(FileWriteProbe, TellsAFileOpenForWritingFromAFreeOne)
{
    test::TestStation station;
    station.writeFile("picture.tif", "picture");
    const QString path = station.path("station/picture.tif");
    EXPECT_EQ(FileWriteProbe::check(path), FileWriteProbe::State::Free);
    QProcess writer;
    writer.start("/bin/sh", {"-c", "exec 3>>\"$1\"; exec sleep 30", "sh", path});
    ASSERT_TRUE(writer.waitForStarted());
    QThread::msleep(300);
    EXPECT_EQ(FileWriteProbe::check(path), FileWriteProbe::State::OpenForWriting);
    writer.kill();
    writer.waitForFinished();
    EXPECT_EQ(FileWriteProbe::check(path), FileWriteProbe::State::Free);
}
