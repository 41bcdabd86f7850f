/*
 * Tests PatientDatabase against a real SQLite copy of the built template. It covers opening and
 * closing, patient storage with case-insensitive searches, image rows with their cut-off dates,
 * the archived flag and views, and the texts stored for other programs. Most tests get an open db
 * from DatabaseStation. rawValue reads or writes through a separate connection to see what lands
 * in the file. One test kills a writer process to check that rows it wrote survive.
 */
#include "DatabaseStation.h"

#include "core/StationError.h"
#include "database/PatientDatabase.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace station;
using test::DatabaseStation;
using test::image;
using test::uids;

namespace {
// Builds a patient row whose birth date and sex tests rarely care about; the 1970-01-02 default
// reappears as the Birthdate joined into study search results.
PatientRow patient(const QString& id, const QString& last, const QString& first, const QDate& birth = {1970, 1, 2},
                   const QString& sex = QStringLiteral("F"))
{
    return PatientRow{id, last, first, birth, sex};
}

// Reduces rows to their IDs while keeping result order, so comparisons also check ordering.
QStringList ids(const QList<PatientRow>& rows)
{
    QStringList result;
    for (const PatientRow& r : rows)
        result << r.PATID;
    return result;
}

// Reads one value with a connection of its own, as another program would.
QVariant rawValue(const QString& path, const QString& statement)
{
    QVariant value;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        raw.open();
        QSqlQuery q(raw);
        // A failing statement or an empty result leaves value invalid, which the check on a
        // refused write relies on.
        if (q.exec(statement) && q.next())
            value = q.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}
}  // namespace

TEST(PatientDatabaseFile, MissingDatabaseIsCopiedFromTheTemplateAndNeverCreatedEmpty)
{
    test::TestStation station;
    // No template has been copied yet, so the path has no database file.
    PatientDatabase db(station.context().folders.patientDatabase());
    db.OpenPatientDatabase();
    // Opening without a file fails without creating one: isOpen stays false and no file appears.
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFile::exists(station.context().folders.patientDatabase()));
    // Queries on a closed connection throw StationError, while QueryPatientDatabase reports the
    // same failure as false.
    EXPECT_THROW(db.countPatients(QStringLiteral("1")), StationError);
    EXPECT_FALSE(db.QueryPatientDatabase([](PatientDatabase& d) { return d.countPatients(QStringLiteral("1")); }));

    QFile::copy(test::builtStationFolder() + QStringLiteral("/defaultlocal.mdb"),
                station.context().folders.patientDatabaseTemplate());
    station.context().folders.ensurePatientDatabase();
    // ensurePatientDatabase creates local.mdb as a byte-for-byte copy of the template.
    EXPECT_EQ(station.readFile(QStringLiteral("local.mdb")), station.readFile(QStringLiteral("defaultlocal.mdb")));
    db.OpenPatientDatabase();
    ASSERT_TRUE(db.isOpen());
    db.insertPatient(patient(QStringLiteral("1"), QStringLiteral("Berg"), QStringLiteral("Eva")));
    EXPECT_EQ(db.countPatients(QStringLiteral("1")), 1);
    db.ClosePatientDatabase();
    // A second close on an already closed connection is accepted.
    db.ClosePatientDatabase();
    EXPECT_FALSE(db.isOpen());
    EXPECT_THROW(db.countPatients(QStringLiteral("1")), StationError);

    // A database removed while the station runs is not written to unseen.
    QFile::remove(station.context().folders.patientDatabase());
    // After the file is removed, opening does not recreate it; only ensurePatientDatabase brings
    // back a fresh template copy, hence zero patients.
    db.OpenPatientDatabase();
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFile::exists(station.context().folders.patientDatabase()));
    station.context().folders.ensurePatientDatabase();
    db.OpenPatientDatabase();
    EXPECT_EQ(db.countPatients(QStringLiteral("1")), 0);
}

TEST(PatientNames, WithApostrophesUmlautsAndStatementTextAreStoredFoundSearchedAndDeleted)
{
    DatabaseStation s;
    // Apostrophes, non-ASCII letters and a name that reads as an SQL statement must round-trip
    // unchanged; A5 also shows the text is not executed, since all five rows remain for the
    // searches below.
    const QList<PatientRow> rows{
        patient(QStringLiteral("A1"), QStringLiteral("O'Brien"), QStringLiteral("Seán")),
        patient(QStringLiteral("A2"), QStringLiteral("D'Angelo"), QStringLiteral("Lu'ca")),
        patient(QStringLiteral("A3"), QStringLiteral("Äbischer"), QStringLiteral("Jürg")),
        patient(QStringLiteral("A4"), QStringLiteral("Åström"), QStringLiteral("Björn")),
        patient(QStringLiteral("A5"), QStringLiteral("x'); DELETE FROM Patient; --"), QStringLiteral("Bobby")),
    };
    for (const PatientRow& r : rows)
        s.db->insertPatient(r);
    for (const PatientRow& r : rows) {
        EXPECT_EQ(s.db->countPatients(r.PATID), 1) << r.LastName.toStdString();
        EXPECT_EQ(s.db->patientById(r.PATID), r);
        // findPatientIds ignores case in both names, here an upper-cased last name and a
        // lower-cased first name.
        EXPECT_EQ(s.db->findPatientIds(r.LastName.toUpper(), r.FirstName.toLower(), r.Birthdate),
                  QStringList{r.PATID});
        EXPECT_EQ(ids(s.db->searchPatients(r.LastName)), QStringList{r.PATID});
    }
    // Searches the way users type them: any case, "%" and "_" as wildcards.
    const struct {
        const char* pattern;
        QStringList expected;
    } searches[] = {
        {"o'b%", {"A1"}},          {"%'%", {"A2", "A1", "A5"}},  {"ä%", {"A3"}},    {"ÄBI%", {"A3"}},
        {"%STRÖM", {"A4"}},        {"_ström", {"A4"}},           {"å%", {"A4"}},    {"a%", {}},
        {"' OR '1'='1", {}},       {"%", {"A2", "A1", "A5", "A3", "A4"}},
    };
    for (const auto& c : searches)
        EXPECT_EQ(ids(s.db->searchPatients(QString::fromUtf8(c.pattern))), c.expected) << c.pattern;
    // The second argument narrows the result by patient ID pattern, also without case: a1% finds
    // A1.
    EXPECT_EQ(ids(s.db->searchPatients(QStringLiteral("%"), QStringLiteral("a1%"))), QStringList{"A1"});

    for (const PatientRow& r : rows)
        s.db->deletePatient(r.PATID);
    // Deleting each ID leaves no rows at all.
    EXPECT_TRUE(s.db->searchPatients(QStringLiteral("%")).isEmpty());
}

TEST(PatientIds, AreUniqueWithoutRegardToCase)
{
    DatabaseStation s;
    s.db->insertPatient(patient(QStringLiteral("abc-1"), QStringLiteral("Berg"), QStringLiteral("Eva")));
    // IDs compare without case, so abc-1 counts for ABC-1, and the second insert throws instead of
    // adding a row.
    EXPECT_EQ(s.db->countPatients(QStringLiteral("ABC-1")), 1);
    EXPECT_THROW(s.db->insertPatient(patient(QStringLiteral("ABC-1"), QStringLiteral("Other"), QStringLiteral("X"))),
                 StationError);
    EXPECT_EQ(s.db->searchPatients(QStringLiteral("%")).size(), 1);
}

TEST(PatientMatch, NeedsBothNamesAndTheBirthDate)
{
    DatabaseStation s;
    s.db->insertPatient(patient(QStringLiteral("7"), QStringLiteral("Öberg"), QStringLiteral("Märta"), {1980, 5, 1}));
    EXPECT_EQ(s.db->findPatientIds(QStringLiteral("ÖBERG"), QStringLiteral("märta"), {1980, 5, 1}), QStringList{"7"});
    // Case folds, so ÖBERG matched Öberg above, but Ö is not reduced to O; a birth date one day
    // off, or none, matches nothing.
    EXPECT_TRUE(s.db->findPatientIds(QStringLiteral("Öberg"), QStringLiteral("Märta"), {1980, 5, 2}).isEmpty());
    EXPECT_TRUE(s.db->findPatientIds(QStringLiteral("Oberg"), QStringLiteral("Märta"), {1980, 5, 1}).isEmpty());
    EXPECT_TRUE(s.db->findPatientIds(QStringLiteral("Öberg"), QStringLiteral("Marta"), {1980, 5, 1}).isEmpty());
    EXPECT_TRUE(s.db->findPatientIds(QStringLiteral("Öberg"), QStringLiteral("Märta"), {}).isEmpty());
}

TEST(PatientUpdate, OverwritesTheStoredRowAndItsFoldedNames)
{
    DatabaseStation s;
    s.db->insertPatient(patient(QStringLiteral("9"), QStringLiteral("Muller"), QStringLiteral("Jon")));
    s.db->updatePatient(QStringLiteral("9"), patient(QStringLiteral("9"), QStringLiteral("Müller"),
                                                     QStringLiteral("Jön"), {1975, 12, 24}, QStringLiteral("M")));
    EXPECT_EQ(s.db->patientById(QStringLiteral("9")),
              patient(QStringLiteral("9"), QStringLiteral("Müller"), QStringLiteral("Jön"), {1975, 12, 24}, "M"));
    // The search uses the new name, so the folded names were rewritten with the row: MÜ% finds it,
    // Mul% no longer does.
    EXPECT_EQ(ids(s.db->searchPatients(QStringLiteral("MÜ%"))), QStringList{"9"});
    EXPECT_TRUE(s.db->searchPatients(QStringLiteral("Mul%")).isEmpty());
}

TEST(PatientNames, WrittenByAnotherToolWithoutFoldedNamesAreFoundAfterTheNextStart)
{
    DatabaseStation s;
    // The station's own connection is closed before another connection writes to the file.
    s.db->ClosePatientDatabase();
    // The row is written without the folded names the station keeps, the way another tool would
    // write it.
    rawValue(s.db->databasePath(),
             QStringLiteral("INSERT INTO Patient (PATID, LastName, FirstName, Birthdate) "
                            "VALUES ('5', 'ÅKESSON', 'Per', '1960-01-01')"));
    // A new PatientDatabase stands for the next start; opening it must supply what the searches
    // need, so åkes% finds ÅKESSON and the mixed-case match works.
    PatientDatabase next(s.db->databasePath());
    next.OpenPatientDatabase();
    EXPECT_EQ(ids(next.searchPatients(QStringLiteral("åkes%"))), QStringList{"5"});
    EXPECT_EQ(next.findPatientIds(QStringLiteral("Åkesson"), QStringLiteral("PER"), {1960, 1, 1}), QStringList{"5"});
}

TEST(CleanupCutoff, IncludesImagesUpToItsMidnightOnly)
{
    DatabaseStation s;
    const QDate cutoff(2024, 3, 7);
    s.db->insertImage(image("before", "P", "S1", QDateTime(QDate(2024, 3, 6), QTime(23, 59, 59))));
    s.db->insertImage(image("midnight", "P", "S1", QDateTime(cutoff, QTime(0, 0))));
    s.db->insertImage(image("morning", "P", "S2", QDateTime(cutoff, QTime(0, 0, 1))));
    s.db->insertImage(image("later", "P", "S2", QDateTime(QDate(2024, 3, 8), QTime(0, 0))));
    // The cut-off includes images up to its own midnight: 23:59:59 the day before and 00:00:00 on
    // the day count, 00:00:01 and later do not.
    EXPECT_EQ(uids(s.db->imagesUpTo(cutoff)), (QStringList{"before", "midnight"}));
    EXPECT_EQ(s.db->countImagesUpTo(cutoff), 2);
    // Real dates: no two-digit year turns a cut-off after 2029 into one in the 1900s.
    s.db->insertImage(image("2031", "P", "S3", QDateTime(QDate(2031, 6, 1), QTime(8, 0))));
    // All five images lie before 2032-01-01, and none before 1999, so the dates compare as full
    // years.
    EXPECT_EQ(s.db->countImagesUpTo(QDate(2032, 1, 1)), 5);
    EXPECT_EQ(s.db->countImagesUpTo(QDate(1999, 1, 1)), 0);
}

TEST(ArchivedFlag, MarkingWritesTrueThatTheCleanupFindsAsMinusOne)
{
    DatabaseStation s;
    s.db->insertPatient(patient(QStringLiteral("P"), QStringLiteral("Berg"), QStringLiteral("Eva")));
    s.db->insertImage(image("sent", "P", "S", QDateTime(QDate(2024, 1, 1), QTime(9, 0))));
    s.db->insertImage(image("kept", "P", "S", QDateTime(QDate(2024, 1, 1), QTime(9, 0))));
    // An unmarked image reads 0, a marked one -1, and an unknown UID nullopt.
    EXPECT_EQ(s.db->archivedState(QStringLiteral("sent")), 0);
    s.db->markArchived(QStringLiteral("sent"));
    EXPECT_EQ(s.db->archivedState(QStringLiteral("sent")), -1);
    EXPECT_EQ(s.db->archivedState(QStringLiteral("none")), std::nullopt);
    EXPECT_EQ(uids(s.db->archivedImages()), QStringList{"sent"});
    EXPECT_EQ(uids(s.db->unarchivedImages()), QStringList{"kept"});
    EXPECT_EQ(s.db->countArchivedImages(), 1);
    EXPECT_EQ(s.db->countUnarchivedImages(), 1);
    EXPECT_TRUE(s.db->archivedImages().first().isArchived());
    // Registering the image again (a second arrival of the same file) keeps
    // its archived mark and its patient: the clean-up still finds it sent.
    s.db->insertPatient(patient(QStringLiteral("Q"), QStringLiteral("Lind"), QStringLiteral("Ola")));
    // Inserting sent again with patient Q and study S2 keeps a single row: the count stays 2, the
    // mark and patient P remain, and only the study changes to S2.
    s.db->insertImage(image("sent", "Q", "S2", QDateTime(QDate(2024, 1, 2), QTime(9, 0))));
    EXPECT_EQ(s.db->countAllImages(), 2);
    EXPECT_EQ(s.db->countArchivedImages(), 1);
    const QList<ImageRecord> again = s.db->imagesOfStudy(QStringLiteral("S2"));
    ASSERT_EQ(uids(again), QStringList{"sent"});
    EXPECT_EQ(again.first().FKeyPatID1, "P");
}

TEST(ImageView, ListsImagesWithoutPatientRowForTheCleanupButNotForNameSearches)
{
    DatabaseStation s;
    s.db->insertPatient(patient(QStringLiteral("P1"), QStringLiteral("Berg"), QStringLiteral("Eva")));
    s.db->insertPatient(patient(QStringLiteral("P2"), QStringLiteral("Lund"), QStringLiteral("Ola")));
    s.db->insertPatient(patient(QStringLiteral("P3"), QStringLiteral("Ek"), QStringLiteral("Ida")));
    const QDateTime day(QDate(2024, 1, 1), QTime(9, 0));
    // The lower-case p1 still joins P1's row, so the last listed image carries the name Berg.
    s.db->insertImage(image("a", "p1", "S1", day));
    s.db->insertImage(image("orphan", "GONE", "S2", day, QTime(9, 2)));
    s.db->insertImage(image("no-patient", "", "S3", day, QTime(9, 1)));
    const QList<ImageRecord> all = s.db->allImages();
    EXPECT_EQ(all.size(), s.db->countAllImages());
    // Images whose patient ID is empty or unknown are listed too, with empty names, so the
    // clean-up sees all three.
    EXPECT_EQ(uids(all), (QStringList{"no-patient", "orphan", "a"}));
    EXPECT_EQ(all.last().LastName, "Berg");
    EXPECT_TRUE(all.first().LastName.isEmpty());
    // searchStudies needs a patient row, so only S1 of the known patient appears.
    EXPECT_EQ(s.db->searchStudies(QStringLiteral("%")).size(), 1);
    // An image without a patient ID does not hide the patients without images.
    EXPECT_EQ(s.db->patientsWithoutImages(), (QStringList{"P2", "P3"}));
}

TEST(StudySearch, ListsEachStudyOnceWithinThePeriod)
{
    DatabaseStation s;
    s.db->insertPatient(patient(QStringLiteral("P1"), QStringLiteral("Öhman"), QStringLiteral("Eva")));
    s.db->insertPatient(patient(QStringLiteral("Q2"), QStringLiteral("Ohlsson"), QStringLiteral("Ola")));
    const QDateTime monday(QDate(2024, 3, 4), QTime(10, 30));
    s.db->insertImage(image("a1", "P1", "SA", monday, QTime(10, 31)));
    s.db->insertImage(image("a2", "P1", "SA", monday, QTime(10, 35)));
    s.db->insertImage(image("b1", "P1", "SB", monday.addDays(2), QTime(8, 0)));
    s.db->insertImage(image("c1", "Q2", "SC", monday.addDays(1), QTime(9, 0)));
    // Collects the study UIDs of searchStudies in result order; empty from and to dates leave the
    // period open.
    const auto studies = [&](const char* name, const char* id, QDate from = {}, QDate to = {}) {
        QStringList result;
        for (const ImageRecord& r : s.db->searchStudies(QString::fromUtf8(name), QString::fromUtf8(id), from, to))
            result << r.StudyUID;
        return result;
    };
    // SA has two images but is listed once.
    EXPECT_EQ(studies("%", ""), (QStringList{"SC", "SA", "SB"}));
    // ö% finds Öhman's studies but not Ohlsson's.
    EXPECT_EQ(studies("ö%", ""), (QStringList{"SA", "SB"}));
    EXPECT_EQ(studies("%", "q%"), QStringList{"SC"});
    // Up to the midnight that starts the last day: the day before the end date is the last one.
    EXPECT_EQ(studies("%", "", {2024, 3, 4}, {2024, 3, 6}), (QStringList{"SC", "SA"}));
    // From 5 to 7 March covers the 5th and 6th: Tuesday's SC and Wednesday's SB, not Monday's SA.
    EXPECT_EQ(studies("%", "", {2024, 3, 5}, {2024, 3, 7}), (QStringList{"SC", "SB"}));

    const QList<ImageRecord> listed = s.db->searchStudies(QStringLiteral("Öh%"));
    EXPECT_EQ(listed.first().FKeyPatID1, "P1");
    EXPECT_EQ(listed.first().LastName, "Öhman");
    // The listed study date is the study's own date and time, 10:30, not an image time.
    EXPECT_EQ(listed.first().StudyDate, monday);
    EXPECT_EQ(listed.first().Birthdate, QDate(1970, 1, 2));

    // imagesOfPatient ignores case in ID and names but not accents, as ÖHMAN against Ohman shows.
    // Newest first: b1 on the 6th, then a2 at 10:35, then a1 at 10:31.
    EXPECT_EQ(uids(s.db->imagesOfPatient(QStringLiteral("p1"), QStringLiteral("ÖHMAN"), QStringLiteral("eva"))),
              (QStringList{"b1", "a2", "a1"}));
    EXPECT_TRUE(s.db->imagesOfPatient(QStringLiteral("P1"), QStringLiteral("Ohman"), QStringLiteral("Eva")).isEmpty());
    EXPECT_EQ(uids(s.db->imagesOfStudy(QStringLiteral("SA"))), (QStringList{"a2", "a1"}));
    s.db->assignImage(QStringLiteral("a2"), QStringLiteral("Q2"));
    s.db->deleteImage(QStringLiteral("a1"));
    // With a1 deleted and a2 reassigned, SA's only image now belongs to Q2.
    EXPECT_TRUE(s.db->imagesOfStudy(QStringLiteral("SA")).first().FKeyPatID1 == "Q2");
    EXPECT_EQ(s.db->countAllImages(), 3);
}

TEST(WorklistStudies, AreFoundByAccessionNumber)
{
    DatabaseStation s;
    ImageRecord i = image("i1", "P", "S1", QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    i.AccessionNumber = QStringLiteral("ACC'7");
    s.db->insertImage(i);
    i.InstanceUID = QStringLiteral("i2");
    s.db->insertImage(i);
    // Accession matching ignores case but needs the whole text: acc'7 finds ACC'7 and ACC finds
    // nothing. The two images of S1 give one study.
    const QList<ImageRecord> studies = s.db->studiesWithAccession(QStringLiteral("acc'7"));
    ASSERT_EQ(studies.size(), 1);
    EXPECT_EQ(studies.first().StudyUID, "S1");
    EXPECT_TRUE(s.db->studiesWithAccession(QStringLiteral("ACC")).isEmpty());
}

TEST(StoredValues, AreIsoTextsThatOtherProgramsRead)
{
    DatabaseStation s;
    s.db->insertPatient(patient(QStringLiteral("P"), QStringLiteral("Berg"), QStringLiteral("Eva"), {1931, 2, 3}));
    s.db->insertImage(image("i", "P", "S", QDateTime(QDate(2024, 3, 7), QTime(14, 30, 12)), QTime(14, 31, 0)));
    s.db->ClosePatientDatabase();
    // Dates are stored as ISO texts: yyyy-MM-dd for the birth date, yyyy-MM-dd hh:mm:ss for the
    // study date, hh:mm:ss for the image time, with the unmarked flag as 0.
    EXPECT_EQ(rawValue(s.db->databasePath(), "SELECT Birthdate FROM Patient").toString(), "1931-02-03");
    EXPECT_EQ(rawValue(s.db->databasePath(), "SELECT StudyDate || '|' || ImageTime || '|' || Archived FROM Images")
                  .toString(),
              "2024-03-07 14:30:12|14:31:00|0");
    // Another program's write in any other form is refused, not stored to break comparisons.
    EXPECT_FALSE(rawValue(s.db->databasePath(), "UPDATE Images SET StudyDate = '3/7/2024' RETURNING 1").isValid());
}

TEST(WrittenRows, SurviveTheWriterBeingKilled)
{
    DatabaseStation s;
    s.db->ClosePatientDatabase();
    QProcess writer;
    // The writer executable's path comes from the DATABASE_WRITER macro; it takes the database
    // path as its only argument.
    writer.start(QStringLiteral(DATABASE_WRITER), {s.db->databasePath()});
    ASSERT_TRUE(writer.waitForStarted());
    // Waits up to 20 seconds for the writer to print its line after the last statement.
    ASSERT_TRUE(writer.waitForReadyRead(20000));
    ASSERT_EQ(writer.readLine().trimmed(), "written");
    // The kill gives the writer no chance to close its connection, so the checks below show each
    // statement reached the file once it returned.
    writer.kill();
    writer.waitForFinished();
    s.db->OpenPatientDatabase();
    EXPECT_EQ(s.db->countPatients(QStringLiteral("K-1")), 1);
    EXPECT_EQ(s.db->countImages(QStringLiteral("1.2.3.4")), 1);
    // The archived mark, written last, survived as well.
    EXPECT_EQ(s.db->archivedState(QStringLiteral("1.2.3.4")), -1);
}
