/*
 * Tests how appointments are read from the worklist database that the practice system fills.
 * appointmentsFile copies the built worklist.dat into the test station and makes it writable. It
 * then runs the given SQL on a private connection, which is closed and removed before the path is
 * returned, so WorklistDatabase opens the file alone. The tests check ordering by appointment
 * time, optional columns coming back empty, and how a NULL in a required column or a missing file
 * ends the read with StationError.
 */
#include "core/StationError.h"
#include "database/WorklistDatabase.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace station;

namespace {
// The built appointment database with rows the practice system would write.
QString appointmentsFile(test::TestStation& station, const QStringList& inserts)
{
    const QString path = station.path("station/gdt/worklist.dat");
    QDir().mkpath(station.path("station/gdt"));
    QFile::copy(test::builtStationFolder() + "/gdt/worklist.dat", path);
    // Owner read and write are set so the statements below can write to the copy.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // A named connection kept inside this block so removeDatabase can drop it after the block
        // closes.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        for (const QString& sql : inserts)
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("writer");
    return path;
}
}  // namespace

TEST(WorklistDatabase, ReadsTheAppointmentsInTimeOrderWithEmptyOptionalColumns)
{
    test::TestStation station;
    // Rows are inserted out of time order, and the doubled quote stores the apostrophe in O'Brien.
    const QString path = appointmentsFile(station, {
        "INSERT INTO Termin VALUES (1, '2026-12-12 10:30:00', 'P2', 'O''Brien', 'Sean', '1980-03-04', 'M', NULL, NULL, NULL)",
        "INSERT INTO Termin VALUES (2, '2026-12-12 08:15:00', 'P1', 'Åberg', 'Märta', '1955-01-02', 'F', 'A-1', 'Hand', 'Hand li.')",
    });
    QList<WorklistDatabase::Appointment> rows;
    // rows is filled in place by appointment time, so P1 at 08:15 comes first although it was
    // inserted second.
    WorklistDatabase(path).appointments(rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].PATID, "P1");
    EXPECT_EQ(rows[0].TerminZeit.time(), QTime(8, 15));
    EXPECT_EQ(rows[0].LastName, "Åberg");
    EXPECT_EQ(rows[0].AccessionNumber.value_or("-"), "A-1");
    EXPECT_EQ(rows[1].LastName, "O'Brien");
    // NULL optional columns come back as empty optionals rather than empty strings.
    EXPECT_FALSE(rows[1].AccessionNumber.has_value());
    EXPECT_FALSE(rows[1].StudyDescription.has_value());
}

TEST(WorklistDatabase, ARequiredNullEndsTheReadingKeepingTheRowsBefore)
{
    test::TestStation station;
    // view_termin is replaced by a view over a table whose columns allow NULL, so the second row,
    // with a NULL FirstName, reaches the reader.
    const QString path = appointmentsFile(station, {
        "CREATE TABLE Loose (TerminZeit TEXT, LastName TEXT, FirstName TEXT, Birthdate TEXT, PATID TEXT, Sex TEXT,"
        " AccessionNumber TEXT, TerminBodypart TEXT, StudyDescription TEXT)",
        "INSERT INTO Loose VALUES ('2026-12-12 08:00:00', 'A', 'B', '1970-01-01', 'P1', 'F', NULL, NULL, NULL)",
        "INSERT INTO Loose VALUES ('2026-12-12 09:00:00', 'C', NULL, '1970-01-01', 'P2', 'M', NULL, NULL, NULL)",
        "DROP VIEW view_termin",
        "CREATE VIEW view_termin AS SELECT * FROM Loose ORDER BY TerminZeit",
    });
    QList<WorklistDatabase::Appointment> rows;
    // The first row is appended before the second row throws, so rows keeps exactly one entry.
    EXPECT_THROW(WorklistDatabase(path).appointments(rows), StationError);
    EXPECT_EQ(rows.size(), 1);
    QList<WorklistDatabase::Appointment> none;
    // A file that does not exist also throws.
    EXPECT_THROW(WorklistDatabase(station.path("station/gdt/missing.dat")).appointments(none), StationError);
}
