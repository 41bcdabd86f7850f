/*
 * Reads every row of the view_termin view from the worklist file into Appointment values. It opens
 * a read-only SQLite connection under a fresh name and removes that connection again before
 * returning. Required columns are read through requiredText, which throws on NULL; optional
 * columns go through optionalText, which turns NULL into an empty optional.
 */
#include "database/WorklistDatabase.h"

#include "core/StationError.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace station {

namespace {
QString requiredText(const QSqlQuery& q, const char* column)
{
    const QVariant v = q.value(QString::fromLatin1(column));
    // A NULL required column throws InvalidUseOfNull with the column name, e.g. "Invalid use of
    // Null (LastName)"; rows appended before it stay in the caller's list.
    if (v.isNull())
        throw StationError(StationError::InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1)").arg(QLatin1String(column)));
    return v.toString();
}

std::optional<QString> optionalText(const QSqlQuery& q, const char* column)
{
    const QVariant v = q.value(QString::fromLatin1(column));
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}
}  // namespace

void WorklistDatabase::appointments(QList<Appointment>& rows) const
{
    // A missing file throws FileNotFound before any connection is registered, so there is nothing
    // to remove.
    if (!QFileInfo::exists(path_))
        throw StationError(StationError::FileNotFound, QStringLiteral("File not found: ") + path_);
    // A new UUID per call keeps the connection name from clashing with any other registered
    // connection; Id128 gives the bare 32 hex digits.
    const QString name = QStringLiteral("worklist-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The QSqlDatabase and the query live in this inner block, so both are destroyed before
        // removeDatabase below, which Qt needs for the connection not to be reported as still in
        // use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // Closes the connection on every way out of the block, a throw included.
        struct Closer {
            QSqlDatabase& db;
            ~Closer() { db.close(); }
        } closer{db};
        if (!db.open())
            throw StationError(StationError::DatabaseError, db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM view_termin")))
            throw StationError(StationError::DatabaseError, q.lastError().text());
        while (q.next()) {
            Appointment a;
            // A text that is not ISO 8601 gives an invalid QDateTime here, not an exception.
            a.TerminZeit = QDateTime::fromString(requiredText(q, "TerminZeit"), Qt::ISODate);
            a.LastName = requiredText(q, "LastName");
            a.FirstName = requiredText(q, "FirstName");
            a.Birthdate = requiredText(q, "Birthdate");
            a.PATID = requiredText(q, "PATID");
            a.Sex = requiredText(q, "Sex");
            a.AccessionNumber = optionalText(q, "AccessionNumber");
            a.TerminBodypart = optionalText(q, "TerminBodypart");
            a.StudyDescription = optionalText(q, "StudyDescription");
            rows << a;
        }
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace station
