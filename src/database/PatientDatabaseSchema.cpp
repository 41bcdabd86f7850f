/*
 * Brings an open station database up to CurrentVersion. upgrade leaves a file alone when it is
 * already current or lacks the Patient and Images tables. Otherwise it takes the write lock and
 * reads the version again, since another process may have upgraded the file meanwhile. It then
 * runs the ToVersion1 statements in array order, so each table exists before its indexes, triggers
 * and fill statement, stamps user_version and commits. Any failing statement rolls back the whole
 * transaction, and its message goes to *error through exec.
 */
#include "database/PatientDatabaseSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace station {

namespace {
// What version 1 added, as data/database/local.sql creates it, and the rows
// it fills from what the file holds. A test compares an upgraded file with
// the template, object by object.
const char* const ToVersion1[] = {
    "CREATE TABLE Studies (\n"
    "    FKeyPatID1 TEXT COLLATE NOCASE,\n"
    "    StudyUID   TEXT,\n"
    "    StudyDate  TEXT,\n"
    "    ImageCount INTEGER NOT NULL DEFAULT 0\n"
    ")",
    "CREATE INDEX StudyPatient ON Studies (FKeyPatID1, StudyDate, StudyUID)",
    "CREATE INDEX StudyPeriod ON Studies (StudyDate)",
    "CREATE TRIGGER StudyOnImageInsert AFTER INSERT ON Images\n"
    "BEGIN\n"
    "    UPDATE Studies SET ImageCount = ImageCount + 1\n"
    "    WHERE FKeyPatID1 IS NEW.FKeyPatID1 AND StudyDate IS NEW.StudyDate AND StudyUID IS NEW.StudyUID;\n"
    "    INSERT INTO Studies (FKeyPatID1, StudyUID, StudyDate, ImageCount)\n"
    "    SELECT NEW.FKeyPatID1, NEW.StudyUID, NEW.StudyDate, 1\n"
    "    WHERE NOT EXISTS (SELECT 1 FROM Studies WHERE FKeyPatID1 IS NEW.FKeyPatID1 AND StudyDate IS NEW.StudyDate\n"
    "                      AND StudyUID IS NEW.StudyUID);\n"
    "END",
    "CREATE TRIGGER StudyOnImageDelete AFTER DELETE ON Images\n"
    "BEGIN\n"
    "    UPDATE Studies SET ImageCount = ImageCount - 1\n"
    "    WHERE FKeyPatID1 IS OLD.FKeyPatID1 AND StudyDate IS OLD.StudyDate AND StudyUID IS OLD.StudyUID;\n"
    "    DELETE FROM Studies\n"
    "    WHERE FKeyPatID1 IS OLD.FKeyPatID1 AND StudyDate IS OLD.StudyDate AND StudyUID IS OLD.StudyUID\n"
    "      AND ImageCount <= 0;\n"
    "END",
    "CREATE TRIGGER StudyOnImageUpdate AFTER UPDATE OF FKeyPatID1, StudyUID, StudyDate ON Images\n"
    "WHEN OLD.FKeyPatID1 IS NOT NEW.FKeyPatID1 OR OLD.StudyUID IS NOT NEW.StudyUID OR OLD.StudyDate IS NOT NEW.StudyDate\n"
    "BEGIN\n"
    "    UPDATE Studies SET ImageCount = ImageCount - 1\n"
    "    WHERE FKeyPatID1 IS OLD.FKeyPatID1 AND StudyDate IS OLD.StudyDate AND StudyUID IS OLD.StudyUID;\n"
    "    DELETE FROM Studies\n"
    "    WHERE FKeyPatID1 IS OLD.FKeyPatID1 AND StudyDate IS OLD.StudyDate AND StudyUID IS OLD.StudyUID\n"
    "      AND ImageCount <= 0;\n"
    "    UPDATE Studies SET ImageCount = ImageCount + 1\n"
    "    WHERE FKeyPatID1 IS NEW.FKeyPatID1 AND StudyDate IS NEW.StudyDate AND StudyUID IS NEW.StudyUID;\n"
    "    INSERT INTO Studies (FKeyPatID1, StudyUID, StudyDate, ImageCount)\n"
    "    SELECT NEW.FKeyPatID1, NEW.StudyUID, NEW.StudyDate, 1\n"
    "    WHERE NOT EXISTS (SELECT 1 FROM Studies WHERE FKeyPatID1 IS NEW.FKeyPatID1 AND StudyDate IS NEW.StudyDate\n"
    "                      AND StudyUID IS NEW.StudyUID);\n"
    "END",
    "INSERT INTO Studies (FKeyPatID1, StudyUID, StudyDate, ImageCount)\n"
    "SELECT FKeyPatID1, StudyUID, StudyDate, COUNT(*) FROM Images GROUP BY FKeyPatID1, StudyUID, StudyDate",
    "CREATE VIRTUAL TABLE PatientNameText USING fts5(LastNameFold, tokenize = 'trigram')",
    "CREATE TRIGGER PatientNameTextOnInsert AFTER INSERT ON Patient\n"
    "BEGIN\n"
    "    INSERT OR REPLACE INTO PatientNameText (rowid, LastNameFold) VALUES (NEW.rowid, NEW.LastNameFold);\n"
    "END",
    "CREATE TRIGGER PatientNameTextOnUpdate AFTER UPDATE OF LastNameFold ON Patient\n"
    "BEGIN\n"
    "    DELETE FROM PatientNameText WHERE rowid = OLD.rowid;\n"
    "    INSERT OR REPLACE INTO PatientNameText (rowid, LastNameFold) VALUES (NEW.rowid, NEW.LastNameFold);\n"
    "END",
    "CREATE TRIGGER PatientNameTextOnDelete AFTER DELETE ON Patient\n"
    "BEGIN\n"
    "    DELETE FROM PatientNameText WHERE rowid = OLD.rowid;\n"
    "END",
    "INSERT INTO PatientNameText (rowid, LastNameFold) SELECT rowid, LastNameFold FROM Patient",
};

// Runs one statement; on failure it returns false and, when an error string is given, stores the
// database's message.
bool exec(QSqlQuery& q, const QString& statement, QString* error)
{
    if (q.exec(statement))
        return true;
    // Only the statement's first line is kept, so a long trigger is named by its header, e.g. "…:
    // CREATE TRIGGER StudyOnImageInsert AFTER INSERT ON Images".
    if (error)
        *error = q.lastError().text().trimmed() + QStringLiteral(": ") + statement.section(QLatin1Char('\n'), 0, 0);
    return false;
}

bool hasStationTables(QSqlDatabase& db)
{
    // SQLite table names match without regard to case, so a file holding "PATIENT" and "images"
    // still counts as a station file.
    const QStringList tables = db.tables();
    return tables.contains(QStringLiteral("Patient"), Qt::CaseInsensitive)
           && tables.contains(QStringLiteral("Images"), Qt::CaseInsensitive);
}
}  // namespace

int PatientDatabaseSchema::version(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
}

bool PatientDatabaseSchema::upgrade(QSqlDatabase& db, QString* error)
{
    // This first check runs without a lock and only skips the work early; the check under the lock
    // follows after BEGIN IMMEDIATE.
    if (version(db) >= CurrentVersion || !hasStationTables(db))
        return true;
    QSqlQuery q(db);
    // Another station process may be upgrading the same file: the write lock
    // is taken before the version is read again.
    if (!exec(q, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    bool ok = true;
    // If another process finished the upgrade while this one waited for the lock, the version now
    // reads 1 and no statement runs again; only the version stamp and COMMIT follow.
    if (version(db) < 1) {
        for (const char* statement : ToVersion1) {
            // Stops at the first failing statement, so *error describes that one and the later
            // statements never run inside the failed transaction.
            if (!(ok = exec(q, QString::fromUtf8(statement), error)))
                break;
        }
    }
    // The version is stamped inside the same transaction, so a file never claims version 1 without
    // its tables and triggers.
    if (ok)
        ok = exec(q, QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion), error)
             && exec(q, QStringLiteral("COMMIT"), error);
    // The rollback's own result is ignored, because *error already holds the message of the
    // statement that failed, including a failed COMMIT.
    if (!ok)
        q.exec(QStringLiteral("ROLLBACK"));
    return ok;
}

}  // namespace station
