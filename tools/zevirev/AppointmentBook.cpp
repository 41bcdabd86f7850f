/*
 * Keeps the Termin table of an existing SQLite file through one named Qt SQL connection per
 * instance. Each public method calls open first, which refuses a missing file, then creates or
 * reuses the connection and opens it once. add deletes a stored repeat of the request and inserts
 * the new row in one transaction, rolling back and throwing StationError when a step fails;
 * removeBefore deletes whole past days. The destructor closes and removes the connection.
 */
#include "AppointmentBook.h"

#include "ExamRequest.h"
#include "core/StationError.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace station::gdt {

namespace {
// "IS" instead of "=" makes an absent value match a stored NULL; the day is compared on the first
// ten characters, the yyyy-MM-dd part of TerminZeit.
const QString RemoveRepeat = QStringLiteral(
    "DELETE FROM Termin WHERE PATID = ? AND AccessionNumber IS ? AND TerminBodypart IS ? "
    "AND StudyDescription IS ? AND substr(TerminZeit, 1, 10) = ?");
const QString Insert = QStringLiteral(
    "INSERT INTO Termin (TerminZeit, PATID, LastName, FirstName, Birthdate, Sex, AccessionNumber, TerminBodypart, "
    "StudyDescription) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString RemoveBefore = QStringLiteral("DELETE FROM Termin WHERE TerminZeit < ?");

QVariant optional(const std::optional<QString>& value)
{
    // An absent value becomes a null QVariant of type QString, which binds as NULL.
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::QString));
}

// A required column takes "" for a missing value; a null QString would bind as NULL.
QVariant required(const QString& value)
{
    return QVariant(value.isNull() ? QStringLiteral("") : value);
}

[[noreturn]] void fail(const QString& what, const QSqlError& error)
{
    throw StationError(StationError::DatabaseError, what + QStringLiteral(": ") + error.text());
}
}  // namespace

// A UUID in the name keeps two instances from sharing Qt's named connection.
AppointmentBook::AppointmentBook(QString databasePath)
    : path_(std::move(databasePath)), connectionName_(QStringLiteral("appointments-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

AppointmentBook::~AppointmentBook()
{
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

void AppointmentBook::open()
{
    // Opening creates a missing file; an empty one would hide the station's.
    if (!QFileInfo(path_).isFile())
        throw StationError(StationError::FileNotFound, QStringLiteral("File not found: ") + path_);
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    // A second call finds the connection already open and does nothing more.
    if (db.isOpen())
        return;
    db.setDatabaseName(path_);
    // Waits up to 5000 ms for a lock held by another reader or writer before a statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        fail(QStringLiteral("cannot open ") + path_, db.lastError());
}

void AppointmentBook::add(const ExamRequest& request)
{
    open();
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction())
        fail(QStringLiteral("cannot begin"), db.lastError());
    // Stored as text; its left ten characters form the day that RemoveRepeat matches.
    const QString time = request.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QSqlQuery q(db);
    q.prepare(RemoveRepeat);
    for (const QVariant& v : {QVariant(request.patientId), optional(request.accessionNumber), optional(request.bodyPart),
                              optional(request.studyDescription), QVariant(time.left(10))})
        q.addBindValue(v);
    if (!q.exec()) {
        // The error is copied before rollback, since rollback may replace the connection's last
        // error.
        const QSqlError error = q.lastError();
        db.rollback();
        fail(QStringLiteral("cannot replace a repeated request"), error);
    }
    q.prepare(Insert);
    // A missing or invalid birth date is stored as "", not NULL.
    const QString birth = request.birthDate.isValid() ? request.birthDate.toString(Qt::ISODate) : QStringLiteral("");
    for (const QVariant& v : {QVariant(time), required(request.patientId), required(request.lastName),
                              required(request.firstName), QVariant(birth), required(request.sex),
                              optional(request.accessionNumber), optional(request.bodyPart),
                              optional(request.studyDescription)})
        q.addBindValue(v);
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        db.rollback();
        fail(QStringLiteral("cannot store the appointment"), error);
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(QStringLiteral("cannot commit"), error);
    }
}

// The ISO day string is a prefix of that day's "yyyy-MM-dd HH:mm:ss" values and sorts before them,
// so rows of `day` itself stay and only earlier days are deleted; returns the number of rows
// removed.
int AppointmentBook::removeBefore(const QDate& day)
{
    open();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.prepare(RemoveBefore);
    q.addBindValue(day.toString(Qt::ISODate));
    if (!q.exec())
        fail(QStringLiteral("cannot remove past appointments"), q.lastError());
    return q.numRowsAffected();
}

}  // namespace station::gdt
