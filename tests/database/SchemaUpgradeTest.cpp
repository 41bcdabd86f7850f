/*
 * Checks two things: opening a database file with an older schema brings it to the current layout
 * without losing rows, and the Studies table kept by triggers agrees with Images after every kind
 * of write. The helpers use a separate named connection, so they see the file on disk rather than
 * PatientDatabase's state. schema() fingerprints sqlite_master so two files can be compared.
 * expectStudiesMatchImages recounts images per patient, study and date and compares the result
 * with the Studies rows.
 */
#include "DatabaseStation.h"

#include "database/PatientDatabase.h"
#include "database/PatientDatabaseSchema.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace station;
using test::DatabaseStation;
using test::image;

namespace {
// Runs statements on a connection of its own, as another program would.
QList<QStringList> rawRows(const QString& path, const QStringList& statements)
{
    QList<QStringList> rows;
    {
        // The connection lives only in this block because removeDatabase needs every QSqlDatabase
        // and QSqlQuery on it destroyed first.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        raw.open();
        QSqlQuery q(raw);
        for (const QString& statement : statements) {
            EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
            // Only statements that yield a result set add rows, and the rows of all statements go
            // into one list in order.
            while (q.isSelect() && q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                rows << row;
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return rows;
}

// Every table, index, view and trigger with its text, blanks evened out.
QStringList schema(const QString& path)
{
    QStringList objects;
    // Leaves out SQLite's own objects, objects named PatientNameText_ and entries without SQL
    // text, and collapses runs of blanks, so only differences in the user-defined schema make two
    // files unequal.
    for (const QStringList& row : rawRows(path, {QStringLiteral(
             "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
             "AND name NOT LIKE 'PatientNameText_%' ORDER BY type, name")}))
        objects << row.join(QLatin1Char('|')).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    return objects;
}

// The studies the triggers keep, against the images they come from (a
// patient ID in other letters is the same patient).
void expectStudiesMatchImages(const QString& path)
{
    // Both sides put IDs in upper case and use the same ordering, so the comparison is only of the
    // (patient, study, date, count) rows.
    const QString kept = QStringLiteral(
        "SELECT upper(FKeyPatID1), StudyUID, StudyDate, ImageCount FROM Studies ORDER BY 1, 2, 3");
    const QString counted = QStringLiteral(
        "SELECT upper(FKeyPatID1), StudyUID, StudyDate, COUNT(*) FROM Images GROUP BY FKeyPatID1, StudyUID, StudyDate "
        "ORDER BY 1, 2, 3");
    EXPECT_EQ(rawRows(path, {kept}), rawRows(path, {counted}));
}
}  // namespace

TEST(SchemaUpgrade, AnOldStationsFileGetsTheTemplatesLayoutAndKeepsItsRows)
{
    DatabaseStation s;
    // From here on the station's own file serves only as the reference for the current schema.
    s.db->ClosePatientDatabase();
    const QString old = s.path(QStringLiteral("old.mdb"));
    // The old file is copied so the template itself is never changed.
    ASSERT_TRUE(QFile::copy(QStringLiteral(OLD_SCHEMA_DATABASE), old));
    // Patient rows are written with their fold columns, as an older program would, and Berger's
    // image has neither study nor date.
    rawRows(old, {
        QStringLiteral("INSERT INTO Patient (PATID, LastName, FirstName, Birthdate, Sex, LastNameFold, FirstNameFold) "
                       "VALUES ('1', 'Lindberg', 'Eva', '1970-01-02', 'F', 'lindberg', 'eva'), "
                       "('2', 'Öberg', 'Ola', '1980-05-01', 'M', 'öberg', 'ola'), "
                       "('3', 'Berger', 'Ida', '1990-03-04', 'F', 'berger', 'ida')"),
        QStringLiteral("INSERT INTO Images (InstanceUID, FKeyPatID1, StudyUID, StudyDate) VALUES "
                       "('1.1', '1', '9.1', '2024-03-04 10:00:00'), ('1.2', '1', '9.1', '2024-03-04 10:00:00'), "
                       "('2.1', '2', '9.2', '2024-03-05 11:00:00'), ('3.1', '3', NULL, NULL)"),
    });
    // Without this difference the equality checked after the upgrade would prove nothing.
    ASSERT_NE(schema(old), schema(s.db->databasePath()));

    // Opening the file is what upgrades it.
    PatientDatabase upgraded(old);
    upgraded.OpenPatientDatabase();
    // "%berg" matches names ending in berg (Lindberg, Öberg), giving 2; "%BERG%" also matches
    // Berger regardless of case, giving 3.
    EXPECT_EQ(upgraded.searchPatients(QStringLiteral("%berg")).size(), 2);
    EXPECT_EQ(upgraded.searchPatients(QStringLiteral("%BERG%")).size(), 3);
    const QList<ImageRecord> studies = upgraded.searchStudies(QStringLiteral("%berg%"));
    ASSERT_EQ(studies.size(), 3);
    EXPECT_EQ(studies[0].StudyUID, "");  // Berger's images carry no study
    EXPECT_EQ(studies[1].StudyUID, "9.1");
    // All four images must survive the upgrade.
    EXPECT_EQ(upgraded.countAllImages(), 4);
    upgraded.ClosePatientDatabase();

    EXPECT_EQ(schema(old), schema(s.db->databasePath()));
    // The upgraded file must carry the current schema version in user_version.
    EXPECT_EQ(rawRows(old, {QStringLiteral("PRAGMA user_version")}),
              (QList<QStringList>{{QString::number(PatientDatabaseSchema::CurrentVersion)}}));
    // The Studies rows must be built from the images that were already there.
    expectStudiesMatchImages(old);
}

// Covers each kind of write: insert, insert of an existing UID, reassignment, single delete, and
// batch delete including an unknown UID.
TEST(StudyList, FollowsEveryWriteOfTheImages)
{
    DatabaseStation s;
    const QDateTime day(QDate(2024, 3, 4), QTime(10, 0));
    s.db->insertImage(image("a", "P1", "S1", day));
    s.db->insertImage(image("b", "p1", "S1", day));  // the same patient in other letters
    s.db->insertImage(image("c", "P1", "S1", day.addSecs(60)));
    s.db->insertImage(image("d", "P2", "S2", day));
    // An image without study UID or date, so the triggers must handle NULL keys.
    s.db->insertImage(image("e", "P2", "", QDateTime()));
    s.db->insertImage(image("a", "P2", "S2", day));  // registered again under another study
    s.db->assignImage(QStringLiteral("c"), QStringLiteral("P3"));
    s.db->deleteImage(QStringLiteral("d"));
    // "none" does not exist and must not disturb the rest of the batch.
    s.db->deleteImagesDurably({QStringLiteral("e"), QStringLiteral("none")});
    s.db->ClosePatientDatabase();
    expectStudiesMatchImages(s.db->databasePath());
    // Three studies remain: b under p1 in S1, c moved to P3 with its own date, and a under P2 in
    // S2; d and e are gone.
    EXPECT_EQ(rawRows(s.db->databasePath(), {QStringLiteral("SELECT COUNT(*) FROM Studies")}),
              (QList<QStringList>{{"3"}}));
}
