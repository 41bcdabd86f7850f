/*
 * Tests the patient ID counter file and the entry aids for CPR numbers and typed birth dates. The
 * counter is loaded from the station's seed file and advanced. Its file is then re-read to check
 * the written text, the 16-bit limit, and how the counter works without a file.
 */
#include "support/TestStation.h"

#include "core/DateTexts.h"
#include "core/StationError.h"
#include "database/PatientEntryAids.h"
#include "database/PatientIdCounter.h"

#include <gtest/gtest.h>

using namespace station;

TEST(PatientIdCounter, AdvancesTheFileAndStopsAtTheLastSixteenBitNumber)
{
    test::TestStation station;
    const QString path = station.context().folders.patientIdSeedFile();
    station.context().folders.ensurePatientIdSeed();
    PatientIdCounter counter(path);
    ASSERT_TRUE(counter.load());
    // The seed file starts at 110; advancing writes " 111 " with CRLF, which a fresh counter loads
    // back.
    EXPECT_EQ(counter.value(), 110);
    counter.advance();
    EXPECT_EQ(station.readFile("PatID.txt"), " 111 \r\n");
    PatientIdCounter next(path);
    next.load();
    EXPECT_EQ(next.value(), 111);

    // The last number of the file counts; beyond 16 bits is an overflow.
    station.writeFile("PatID.txt", "5, 7\r\n 32767 \r\n");
    // Of 5, 7 and 32767 the counter takes the last, 32767.
    ASSERT_TRUE(counter.load());
    EXPECT_EQ(counter.value(), 32767);
    // 32767 is the top value: advancing throws Overflow and leaves the file's text as it was.
    EXPECT_FALSE(counter.canAdvance());
    try {
        counter.advance();
        FAIL() << "no overflow";
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), StationError::Overflow);
    }
    EXPECT_EQ(station.readFile("PatID.txt"), "5, 7\r\n 32767 \r\n");
    station.writeFile("PatID.txt", "32768");
    // A value past 16 bits and text that isn't a number both fail to load with StationError.
    EXPECT_THROW(counter.load(), StationError);
    station.writeFile("PatID.txt", "12a");
    EXPECT_THROW(counter.load(), StationError);

    // Without the file the counter lives in memory only.
    QFile::remove(path);
    PatientIdCounter memory(path);
    // Without the file load returns false, the first advance gives 1 in memory, and no file is
    // created.
    EXPECT_FALSE(memory.load());
    memory.advance();
    EXPECT_EQ(memory.value(), 1);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PatientEntryAids, CprIdsNameTheBirthDateAndDatesAreShownInTheShortFormat)
{
    // A dash is due after six digits when the next typed character is a digit; five digits, a
    // letter or a dash already in the text give false.
    EXPECT_TRUE(PatientEntryAids::cprDashDue("241275", '1'));
    EXPECT_FALSE(PatientEntryAids::cprDashDue("24127", '5'));
    EXPECT_FALSE(PatientEntryAids::cprDashDue("241275", 'x'));
    EXPECT_FALSE(PatientEntryAids::cprDashDue("24-275", '1'));
    // Two-digit years 09 and 10 map to 2009 and 1910; 31 February or a letter in the number gives
    // a null date.
    const struct {
        const char* id;
        QDate date;
    } cpr[] = {{"241275", {1975, 12, 24}}, {"010109", {2009, 1, 1}}, {"010110", {1910, 1, 1}},
               {"310299", {}},              {"24x275", {}}};
    for (const auto& c : cpr)
        EXPECT_EQ(PatientEntryAids::cprBirthDate(QString::fromLatin1(c.id)), c.date) << c.id;

    // Each typed form becomes the short display date, and an already short date stays as it is; an
    // impossible or unreadable date gives an empty text.
    const QString christmas = DateTexts::shortDate({1975, 12, 24});
    for (const char* typed : {"24/12/1975", "24.12.1975", "1975-12-24", "19751224"})
        EXPECT_EQ(PatientEntryAids::normalisedBirthDate(QString::fromLatin1(typed)), christmas) << typed;
    EXPECT_EQ(PatientEntryAids::normalisedBirthDate(christmas), christmas);
    EXPECT_EQ(PatientEntryAids::normalisedBirthDate("31.02.1975"), "");
    EXPECT_EQ(PatientEntryAids::normalisedBirthDate("soon"), "");
}
