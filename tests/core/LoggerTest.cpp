/*
 * Checks how Logger formats error and debug lines and how it handles its file. Static errorLine
 * and debugLine build each line from a timestamp formatted by DateTexts::generalDate. logError
 * appends the line to Logs/Error.log, creating the folder if needed, and renames an oversized log
 * before writing. A pinned clock makes the rotated file name predictable.
 */
#include "core/DateTexts.h"
#include "core/Logger.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace station;

namespace {
const QDateTime kWhen(QDate(2026, 12, 8), QTime(9, 30, 5));

// The logger is returned by value with its clock fixed to kWhen, so every entry and every rotation
// name uses the same instant.
Logger pinnedLogger(const QString& app)
{
    Logger logger(app);
    logger.setClock([] { return kWhen; });
    return logger;
}
}  // namespace

TEST(ErrorLogLine, NumberFieldTakesTheSignPlaceAndSourceFollowsDescriptionDirectly)
{
    const QString stamp = DateTexts::generalDate(kWhen);
    // The number takes a field whose first character is the sign or a space: -1 follows the stamp
    // directly, while 5 appears as " 5".
    EXPECT_EQ(Logger::errorLine(kWhen, -1, "Import of image failed!", ""),
              stamp + "-1 Import of image failed!\r\n");
    EXPECT_EQ(Logger::errorLine(kWhen, 5, "Invalid call", "MainForm Form_Load"),
              stamp + " 5 Invalid callMainForm Form_Load\r\n");
    // Debug lines have no number field; the text and the source are joined directly.
    EXPECT_EQ(Logger::debugLine(kWhen, "Image imported", "Timer1"), stamp + "Image importedTimer1\r\n");
}

TEST(ErrorLogLine, ALineBreakInALoggedTextCannotSplitTheEntry)
{
    const QString stamp = DateTexts::generalDate(kWhen);
    // A file name from the inbox that tries to forge a second entry.
    const QString name = "x.tif\r\n" + stamp + " 0 forged\r\n";
    const QString line = Logger::errorLine(kWhen, -1, "Not a regular file: " + name, "Mainform Timer1_Timer");
    // The CR LF inside the text is written as \x0d\x0a, leaving only the closing line end, so the
    // log keeps one entry per line.
    EXPECT_EQ(line.count("\r\n"), 1);
    EXPECT_TRUE(line.endsWith("Mainform Timer1_Timer\r\n"));
    EXPECT_TRUE(line.contains("x.tif\\x0d\\x0a"));
    // A lone LF in the text and a CR given as the source are escaped as well; only the closing LF
    // remains.
    EXPECT_EQ(Logger::debugLine(kWhen, "a\nb", "\r").count(QChar('\n')), 1);
}

TEST(ErrorLogLine, MidnightShowsOnlyTheDate)
{
    const QDateTime midnight(QDate(2026, 12, 8), QTime(0, 0, 0));
    // At midnight generalDate drops the time and equals shortDate; at any other time the stamp
    // ends with the time, seconds included.
    EXPECT_EQ(DateTexts::generalDate(midnight), DateTexts::shortDate(midnight.date()));
    EXPECT_TRUE(DateTexts::generalDate(kWhen).endsWith("09:30:05"));
}

TEST(LogError, CreatesTheMissingLogFolderAndAppends)
{
    test::TestStation station;
    Logger logger = pinnedLogger(station.appFolder());
    logger.logError(53, "File not found", "X Y");
    logger.logError(0, "second", "");
    const QByteArray content = station.readFile("Logs/Error.log");
    EXPECT_EQ(content.count("\r\n"), 2);
    EXPECT_TRUE(content.contains(" 53 File not foundX Y\r\n"));
}

TEST(LogError, RotatesOnlyAboveOneMillionBytes)
{
    test::TestStation station;
    Logger logger = pinnedLogger(station.appFolder());
    // Exactly 1000000 bytes is not above the limit, so the first entry is appended without
    // rotation.
    station.writeFile("Logs/Error.log", QByteArray(1000000, 'a'));
    logger.logError(1, "at the limit", "");
    EXPECT_FALSE(QFile::exists(station.path("station/Logs/error20261208093005.log")));
    EXPECT_GT(QFileInfo(station.path("station/Logs/Error.log")).size(), 1000000);

    // Now above the limit: the next entry renames first and starts a new log.
    logger.logError(2, "after the limit", "");
    // The rotated name is "error" followed by the pinned time as year, month, day, hour, minute
    // and second.
    const QString rotated = station.path("station/Logs/error20261208093005.log");
    ASSERT_TRUE(QFile::exists(rotated));
    EXPECT_TRUE(station.readFile("Logs/Error.log").contains("after the limit"));
    EXPECT_FALSE(station.readFile("Logs/Error.log").contains("aaaa"));
}

TEST(LogError, SecondRotationInTheSameSecondKeepsWritingTheOversizedFile)
{
    test::TestStation station;
    Logger logger = pinnedLogger(station.appFolder());
    station.writeFile("Logs/Error.log", QByteArray(1000001, 'a'));
    logger.logError(1, "first", "");  // rotates
    station.writeFile("Logs/Error.log", QByteArray(1000001, 'b'));
    // A second rotation would need the same name because the clock is pinned; the rename fails and
    // the entry goes onto the end of the oversized file.
    logger.logError(2, "second", "");  // target name taken: appended instead
    const QByteArray current = station.readFile("Logs/Error.log");
    EXPECT_TRUE(current.startsWith("bbbb"));
    EXPECT_TRUE(current.contains("second"));
}

TEST(LogError, NeverFailsTowardsTheCaller)
{
    test::TestStation station;
    // "Logs" is a file, so the folder cannot be created: the entry is lost quietly.
    station.writeFile("Logs", "not a folder");
    Logger logger(station.appFolder());
    EXPECT_NO_THROW(logger.logError(1, "lost", "src"));
    EXPECT_NO_THROW(logger.logDebug("lost"));
}
