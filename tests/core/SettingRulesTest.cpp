/*
 * Checks the input rules for settings: port numbers, numeric ranges, AE titles, and whether a
 * folder can be created and written to. makeWritableFolder creates the missing levels and tests
 * writing without leaving a file behind. When a later step fails, it removes the levels it made.
 */
#include "core/SettingRules.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace station;

TEST(SettingRules, PortsAreDigitsFromOneTo65535)
{
    // Leading zeros pass, but a sign, a space, a letter, empty text or anything above 65535 fails;
    // the thirteen-digit case shows that a number too large for the port range is refused.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"1", true},      {"104", true},  {"65535", true}, {"0", false},     {"65536", false},
                 {"70000", false}, {"", false},    {"-1", false},   {" 104", false},  {"10a", false},
                 {"00104", true},  {"9999999999999", false}};
    for (const auto& c : cases)
        EXPECT_EQ(SettingRules::isPort(c.text), c.accepted) << c.text;
    // 300 lies inside 1 to 9600, and 9601 just past the upper bound is refused.
    EXPECT_TRUE(SettingRules::isNumberIn("300", 1, 9600));
    EXPECT_FALSE(SettingRules::isNumberIn("9601", 1, 9600));
}

TEST(SettingRules, AeTitlesHaveAtMostSixteenPrintableCharactersWithoutBackslash)
{
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"CORVANA", true},
                 {"ARCHIVE 1", true},
                 {"SIXTEEN_CHARS_OK", true},
                 {"SEVENTEEN_CHARS_X", false},
                 {"BACK\\SLASH", false},
                 {"TAB\tIN", false},
                 {"LINE\nBREAK", false},
                 {"", false},
                 {"    ", false},
                 {"R\xC3\x96NTGEN", false}};  // not in the default repertoire
    for (const auto& c : cases)
        EXPECT_EQ(SettingRules::isAeTitle(QString::fromUtf8(c.text)), c.accepted) << c.text;
}

TEST(SettingRules, AWritableFolderIsCreatedAndARefusedOneLeavesNothingBehind)
{
    test::TestStation station;
    const QString fresh = station.path("store/images/2026");
    EXPECT_TRUE(SettingRules::makeWritableFolder(fresh));
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_EQ(QDir(fresh).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
        << "the write check leaves no file";

    // A file where a folder level should be: nothing can be created below it.
    station.writeFile("blocked", "a file");
    // A file named blocked stands where a folder level is needed.
    EXPECT_FALSE(SettingRules::makeWritableFolder(station.appFolder() + "/blocked/images"));
    // A level whose name is too long fails after the levels above it were
    // made; those are removed again.
    EXPECT_FALSE(SettingRules::makeWritableFolder(station.appFolder() + "/new/level/" + QString(300, 'x')));
    EXPECT_FALSE(QFileInfo::exists(station.appFolder() + "/new"));

    // /proc refuses new folders, and relative or empty paths are refused outright.
    EXPECT_FALSE(SettingRules::makeWritableFolder("/proc/corvana-scan-images"));
    EXPECT_FALSE(SettingRules::makeWritableFolder("images"));  // relative to wherever the station started
    EXPECT_FALSE(SettingRules::makeWritableFolder(""));
}
