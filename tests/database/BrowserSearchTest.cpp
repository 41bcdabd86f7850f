/*
 * Checks the database browser. BrowserQuery turns the name and ID boxes into LIKE patterns and a
 * period choice into a date range. PatientDatabase searches match case-insensitively, also for
 * non-ASCII letters and quotes. BrowserSearch reads in the background, delivers rows in parts,
 * then reports a total; a new start replaces a running search. DatabaseBrowserModel sorts by
 * column and reverses on a repeated click.
 */
#include "DatabaseStation.h"

#include "core/DateTexts.h"
#include "database/BrowserQuery.h"
#include "database/BrowserSearch.h"
#include "database/DatabaseBrowserModel.h"
#include "database/PatientDatabase.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace station;
using test::DatabaseStation;
using test::image;

namespace {
// Keeps the order in which the rows came, so the expectations also check the order of the results.
QStringList ids(const QList<PatientRow>& rows)
{
    QStringList result;
    for (const PatientRow& r : rows)
        result << r.PATID;
    return result;
}

// Builds a browser row from a patient. Only the first name is fixed; the other fields have
// defaults the sort test overrides.
BrowserRow row(const QString& id, const QString& last = QStringLiteral("Berg"), const QDate& birth = {1970, 1, 2},
               const QString& sex = QStringLiteral("F"))
{
    return BrowserRow::fromPatient(PatientRow{id, last, QStringLiteral("Eva"), birth, sex});
}

// Reads the display text of one column, row by row in the model's current order.
QStringList column(const DatabaseBrowserModel& model, int column)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, column).data().toString();
    return texts;
}
}  // namespace

TEST(BrowserQuery, TurnsTheBoxesIntoPatternsAndThePeriodIntoDates)
{
    // A fixed day, so the period bounds do not depend on when the test runs.
    const QDate today(2024, 3, 22);
    const struct {
        const char* name;
        const char* id;
        const char* namePattern;
        const char* idPattern;
    } cases[] = {
        {"", "", "%", ""},           {"Berg", "", "Berg%", ""},      {"*berg", "", "%berg%", ""},
        {"O'B*", "12", "O'B%", "12%"}, {"b*g*", "*7", "b%g%", "%7%"}, {"%", "1%", "%", "1%"},
    };
    // An empty name box becomes "%" (everyone), while an empty ID box stays empty. '*' becomes
    // '%', and '%' is appended unless the text already ends in it. The apostrophe passes through
    // unchanged.
    for (const auto& c : cases) {
        BrowserQuery q{BrowserQuery::Mode::Studies, QString::fromUtf8(c.name), QString::fromUtf8(c.id)};
        EXPECT_EQ(q.namePattern(), QString::fromUtf8(c.namePattern)) << c.name;
        EXPECT_EQ(q.idPattern(), QString::fromUtf8(c.idPattern)) << c.id;
    }
    // Each range runs from its first midnight, included, to its last midnight, excluded. For 22
    // March, Yesterday is 21 to 22, LastSevenDays is 15 to 23 March, and LastThirtyDays starts on
    // 21 February of the leap year. AnyDate gives invalid dates, meaning no bound.
    const struct {
        int period;
        QDate from;
        QDate to;
    } periods[] = {
        {BrowserQuery::AnyDate, {}, {}},
        {BrowserQuery::Today, today, today.addDays(1)},
        {BrowserQuery::Yesterday, today.addDays(-1), today},
        {BrowserQuery::LastSevenDays, today.addDays(-7), today.addDays(1)},
        {BrowserQuery::LastThirtyDays, today.addDays(-30), today.addDays(1)},
    };
    for (const auto& p : periods) {
        BrowserQuery studies{BrowserQuery::Mode::Studies, {}, {}, p.period};
        EXPECT_EQ(studies.periodFrom(today), p.from) << p.period;
        EXPECT_EQ(studies.periodTo(today), p.to) << p.period;
        // In patient mode the period is ignored, whatever was chosen.
        BrowserQuery patients{BrowserQuery::Mode::Patients, {}, {}, p.period};
        EXPECT_FALSE(patients.periodFrom(today).isValid());
    }
}

TEST(BrowserSearch, FindsPartsOfNamesAndIdsWithoutRegardToCase)
{
    DatabaseStation s;
    const struct {
        const char* id;
        const char* last;
    } patients[] = {
        {"100", "Lindberg"}, {"101", "Öberg"}, {"102", "Bergström"}, {"A-9", "Berg\"mann"}, {"a-10", "Ek"},
        {"1099", "Müller-Lindqvist"}, {"2", "D'Arcy"},
    };
    for (const auto& p : patients)
        s.db->insertPatient(PatientRow{QString::fromUtf8(p.id), QString::fromUtf8(p.last), QStringLiteral("X"),
                                       QDate(1970, 1, 2), QStringLiteral("M")});
    // The expected lists are in last-name order. "%berg" is anchored at the end, so it misses
    // Bergström. '_' stands for exactly one character, so "10_" misses 1099. The ID pattern "a-%"
    // finds both A-9 and a-10 regardless of case.
    const struct {
        const char* name;
        const char* id;
        QStringList expected;
    } searches[] = {
        {"%berg", "", {"100", "101"}},
        {"%BERG%", "", {"A-9", "102", "100", "101"}},
        {"%lind%qvist", "", {"1099"}},
        {"%g\"m%", "", {"A-9"}},
        {"%d'ar%", "", {"2"}},
        {"%r_s%", "", {"102"}},
        {"%", "a-%", {"A-9", "a-10"}},
        {"%", "%9", {"A-9", "1099"}},
        {"%", "10_", {"102", "100", "101"}},
        {"%berg%", "1%", {"102", "100", "101"}},
        {"%x%", "", {}},
    };
    for (const auto& c : searches)
        EXPECT_EQ(ids(s.db->searchPatients(QString::fromUtf8(c.name), QString::fromUtf8(c.id))), c.expected)
            << c.name << " " << c.id;
    // A renamed patient is found under the new name only.
    s.db->updatePatient(QStringLiteral("101"), PatientRow{QStringLiteral("101"), QStringLiteral("Öst"),
                                                          QStringLiteral("X"), QDate(1970, 1, 2), QStringLiteral("M")});
    // After the rename, the old name no longer matches 101, so the search sees the current name.
    // "%ÖST%" shows that case folding also covers Ö.
    EXPECT_EQ(ids(s.db->searchPatients(QStringLiteral("%berg"))), QStringList{"100"});
    EXPECT_EQ(ids(s.db->searchPatients(QStringLiteral("%ÖST%"))), QStringList{"101"});
}

TEST(BrowserSearch, StudiesOfAPeriodFromTheFirstMidnightUpToTheLast)
{
    DatabaseStation s;
    s.db->insertPatient(PatientRow{"P1", "Berg", "Eva", {1970, 1, 2}, "F"});
    s.db->insertPatient(PatientRow{"P2", "Ahlberg", "Ola", {1971, 1, 2}, "M"});
    const QDate day(2024, 3, 22);
    // The two midnights test the range edges. S-midnight lies on the lower bound and is included;
    // S-next lies on the upper bound and is excluded. S-evening, one second before midnight,
    // belongs only to the previous day.
    s.db->insertImage(image("a", "P1", "S-midnight", QDateTime(day, QTime(0, 0))));
    s.db->insertImage(image("b", "P1", "S-evening", QDateTime(day.addDays(-1), QTime(23, 59, 59))));
    s.db->insertImage(image("c", "P2", "S-noon", QDateTime(day, QTime(12, 0))));
    s.db->insertImage(image("d", "P2", "S-next", QDateTime(day.addDays(1), QTime(0, 0))));
    // Gathers the StudyUID of each record in the order returned.
    const auto studies = [&](const char* name, QDate from, QDate to) {
        QStringList uids;
        for (const ImageRecord& r : s.db->searchStudies(QString::fromUtf8(name), {}, from, to))
            uids << r.StudyUID;
        return uids;
    };
    EXPECT_EQ(studies("%", day, day.addDays(1)), (QStringList{"S-noon", "S-midnight"}));
    EXPECT_EQ(studies("%", day.addDays(-1), day), QStringList{"S-evening"});
    // "%berg%" also matches Ahlberg, the patient of S-noon.
    EXPECT_EQ(studies("%berg%", day, day.addDays(1)), (QStringList{"S-noon", "S-midnight"}));
    // Invalid dates drop the date filter. "b%" matches Berg but not Ahlberg, because it is
    // anchored at the start.
    EXPECT_EQ(studies("b%", {}, {}), (QStringList{"S-evening", "S-midnight"}));
}

TEST(BrowserSearch, RunsOffTheWindowThreadAndANewSearchReplacesTheOldOne)
{
    DatabaseStation s;
    for (int i = 0; i < 5000; ++i)
        s.db->insertPatient(PatientRow{QString::number(i), QStringLiteral("Berg"), QStringLiteral("Eva"),
                                       QDate(1970, 1, 2), QStringLiteral("F")});
    // The search is given only the database path, not the open connection.
    BrowserSearch search(s.db->databasePath());
    QSignalSpy parts(&search, &BrowserSearch::rowsFound);
    QSignalSpy finished(&search, &BrowserSearch::finished);
    // Started twice in a row: the first, unfiltered search is replaced before it can finish.
    search.start(BrowserQuery{BrowserQuery::Mode::Patients, QStringLiteral("*"), {}}, QDate(2024, 3, 22));
    search.start(BrowserQuery{BrowserQuery::Mode::Patients, QStringLiteral("Berg"), QStringLiteral("12")},
                 QDate(2024, 3, 22));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 111);  // 12, 120..129, 1200..1299
    qsizetype rows = 0;
    for (const QList<QVariant>& part : parts)
        rows += part.first().value<BrowserRows>().size();
    // The parts add up to exactly the second search's total, so no rows from the replaced search
    // reached the spy.
    EXPECT_EQ(rows, 111);

    // Only the parts are cleared. The finished spy keeps its earlier entry, which is why the new
    // total is read with last().
    parts.clear();
    search.start(BrowserQuery{BrowserQuery::Mode::Patients, QStringLiteral("*"), {}}, QDate(2024, 3, 22));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_GE(parts.count(), 3);  // in parts as they are read
    EXPECT_EQ(finished.last().first().toInt(), 5000);

    // A database file that does not exist makes the search emit failed.
    BrowserSearch missing(s.path(QStringLiteral("none.mdb")));
    QSignalSpy missingFailed(&missing, &BrowserSearch::failed);
    missing.start(BrowserQuery{}, QDate(2024, 3, 22));
    ASSERT_TRUE(missingFailed.wait(10000));
}

TEST(BrowserList, SortsNumbersNamesAndDatesAndReversesWithEveryClick)
{
    DatabaseBrowserModel model;
    model.appendRows({row("10", "berg", {1980, 1, 1}, "M"), row("9", "Åberg", {1970, 6, 1}, "F"),
                      row("X-1", "Adam", {1990, 1, 1}, "O"), row("100", "Zorn", {1960, 1, 1}, "M")});
    // Ids that read as numbers sort by value (9, 10, 100), with X-1 after them. The second click
    // on the same column reverses that order.
    ASSERT_TRUE(model.sortByColumn(DatabaseBrowserModel::IdColumn));
    EXPECT_EQ(column(model, 0), (QStringList{"9", "10", "100", "X-1"}));
    model.sortByColumn(DatabaseBrowserModel::IdColumn);
    EXPECT_EQ(column(model, 0), (QStringList{"X-1", "100", "10", "9"}));
    model.sortByColumn(DatabaseBrowserModel::LastNameColumn);
    // Case is ignored (berg between Adam and Zorn), and Å sorts after Z.
    EXPECT_EQ(column(model, 1), (QStringList{"Adam", "berg", "Zorn", "Åberg"}));
    model.sortByColumn(DatabaseBrowserModel::DateColumn);
    // The first click on the date column puts the latest birth date first.
    EXPECT_EQ(column(model, 0), (QStringList{"X-1", "10", "9", "100"}));
    // The hidden values travel with their rows.
    EXPECT_EQ(model.row(0).tag(), DateTexts::shortDate({1990, 1, 1}) + "|O");
    EXPECT_EQ(model.row(3).tag(), DateTexts::shortDate({1960, 1, 1}) + "|M");
    // Column 4 cannot be sorted, and the call reports that by returning false.
    EXPECT_FALSE(model.sortByColumn(4));
    // For "12.5" the integer part is left-padded with zeros to 30 digits and the fraction
    // right-padded to 30 digits. Keys of equal length then compare as text in the same order as
    // the numbers.
    EXPECT_EQ(DatabaseBrowserModel::numberKey("12.5"), QString(28, '0') + "12.5" + QString(29, '0'));
}
