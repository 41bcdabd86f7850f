/*
 * Checks three UidPath helpers. isValidUid admits only ASCII digits and dots, in non-empty
 * components, up to 64 characters. fileIn joins folder, UID and suffix with one separator, or
 * throws StationError with InvalidCall. printable makes a UID fit on a single log line.
 */
#include "core/StationError.h"
#include "core/UidPath.h"

#include <gtest/gtest.h>

namespace station {
namespace {

struct UidCase {
    const char* uid;
    bool valid;
};

TEST(UidPath, AcceptsOnlyDigitsAndDotsInNonEmptyComponentsUpToSixtyFourCharacters)
{
    // "1." plus 62 nines is 64 characters, the longest accepted UID. Adding one more nine gives
    // 65, the shortest that is refused.
    const QString sixtyFour = QStringLiteral("1.") + QString(62, QLatin1Char('9'));
    const QString sixtyFive = sixtyFour + QLatin1Char('9');
    const UidCase cases[] = {
        {"1.2.840.10008.5.1.4.1.1.1", true},
        {"2.25.123", true},
        {"1.2.03", true},  // leading zero: tolerated, cannot escape a folder
        {"7", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../../../srv/evil", false},
        {"/etc/passwd", false},
        {"1..2", false},
        {".1.2", false},
        {"1.2.", false},
        {"1.2 ", false},
        {"1.2\n3", false},
        {"1.2/3", false},
        {"1.2\\3", false},
        {"1.2a", false},
    };
    // Each UID is streamed into the failure message, so a failing case names itself.
    for (const UidCase& c : cases)
        EXPECT_EQ(UidPath::isValidUid(QString::fromUtf8(c.uid)), c.valid) << c.uid;
    EXPECT_TRUE(UidPath::isValidUid(sixtyFour));
    EXPECT_FALSE(UidPath::isValidUid(sixtyFive));
    // This is the Arabic-Indic digit three. It counts as a digit in Unicode, so only a check
    // against the ASCII range '0' to '9' refuses it.
    EXPECT_FALSE(UidPath::isValidUid(QStringLiteral("1.٣")));  // a digit, but not an ASCII one
}

TEST(UidPath, BuildsAFileDirectlyInsideTheFolderOrRefuses)
{
    // With or without a trailing slash on the folder, the result has exactly one separator before
    // the UID.
    EXPECT_EQ(UidPath::fileIn(QStringLiteral("/station/dcmimg/"), QStringLiteral("1.2.3"), QStringLiteral(".dcm")),
              QStringLiteral("/station/dcmimg/1.2.3.dcm"));
    EXPECT_EQ(UidPath::fileIn(QStringLiteral("/station/dcmimg"), QStringLiteral("1.2.3"), QStringLiteral(".jpg")),
              QStringLiteral("/station/dcmimg/1.2.3.jpg"));
    // Returning any path for these UIDs counts as a failure. Throwing anything other than
    // StationError ends the test with an error.
    for (const char* bad : {"../../x", "..", "/etc/x", ""}) {
        try {
            UidPath::fileIn(QStringLiteral("/station/dcmimg/"), QString::fromUtf8(bad), QStringLiteral(".dcm"));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const StationError& e) {
            EXPECT_EQ(e.number(), StationError::InvalidCall);
        }
    }
    // The suffix is guarded too: a suffix that would climb out of the folder is refused even with
    // a valid UID.
    EXPECT_THROW(UidPath::fileIn(QStringLiteral("/station/dcmimg/"), QStringLiteral("1.2"), QStringLiteral("/../x")),
                 StationError);
}

TEST(UidPath, PrintableFormKeepsALogLineOnOneLine)
{
    // Carriage return and line feed become two-digit lower-case hex escapes.
    EXPECT_EQ(UidPath::printable(QStringLiteral("1.2\r\n3")), QStringLiteral("1.2\\x0d\\x0a3"));
    // A UID of 100 characters comes back as 83, so the length is capped.
    EXPECT_EQ(UidPath::printable(QString(100, QLatin1Char('1'))).size(), 83);
}

}  // namespace
}  // namespace station
