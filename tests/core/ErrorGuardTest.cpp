/*
 * Tests ErrorGuard, which runs callables under a source name and logs what they throw. step
 * returns false on a throw and counts it. orDefault returns the given fallback instead. report
 * also shows "Error #number: text" through a reporter. Logged lines join number, text and source
 * and end in CRLF.
 */
#include "core/ErrorGuard.h"
#include "support/TestStation.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace station;

namespace {
struct RecordingReporter : ErrorReporter {
    QStringList shown;
    void showCriticalError(const QString& text) override { shown << text; }
};
}  // namespace

TEST(ErrorGuard, StepLogsUnderItsSourceAndContinues)
{
    test::TestStation station;
    ErrorGuard guard(station.context().logger, "MainForm Form_Load");
    int reached = 0;
    EXPECT_FALSE(guard.step([] { throw StationError(76, "Path not found"); }));
    EXPECT_TRUE(guard.step([&] { ++reached; }));
    EXPECT_FALSE(guard.step([] { throw std::runtime_error("boom"); }));
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(guard.failures(), 2);
    const QByteArray log = station.readFile("Logs/Error.log");
    // The text and source are joined with no space between them.
    EXPECT_TRUE(log.contains(" 76 Path not foundMainForm Form_Load\r\n"));
    // A std::runtime_error is logged with number 5 and its what() text.
    EXPECT_TRUE(log.contains(" 5 boomMainForm Form_Load\r\n"));
}

TEST(ErrorGuard, OrDefaultLeavesWithTheDefaultResult)
{
    test::TestStation station;
    ErrorGuard guard(station.context().logger, "Module CreateDicomImage");
    // The lambda throws, so the fallback "none" is returned; the next call succeeds and returns
    // its own 42.
    EXPECT_EQ(guard.orDefault(QString("none"), []() -> QString { throw StationError(61, "Disk full"); }), "none");
    EXPECT_EQ(guard.orDefault(0, [] { return 42; }), 42);
    EXPECT_TRUE(station.readFile("Logs/Error.log").contains(" 61 Disk fullModule CreateDicomImage"));
}

TEST(ErrorGuard, ReportShowsErrorNumberAndTextThenLogs)
{
    test::TestStation station;
    RecordingReporter reporter;
    ErrorGuard guard(station.context().logger, "MainForm OpenImage");
    EXPECT_FALSE(guard.report(reporter, [] { throw StationError(53, "File not found"); }));
    ASSERT_EQ(reporter.shown.size(), 1);
    EXPECT_EQ(reporter.shown[0], "Error #53: File not found");
    EXPECT_TRUE(station.readFile("Logs/Error.log").contains("MainForm OpenImage"));
}
