/*
 * Wraps one prepared SQLite statement on the native handle under a Qt connection: the constructor
 * prepares and binds, next steps through the result rows, text reads a column of the current row,
 * and the destructor finalizes. Every SQLite failure throws StationError carrying SQLite's own
 * message.
 */
#include "database/SqliteRows.h"

#include "core/StationError.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace station {

namespace {
[[noreturn]] void fail(sqlite3* db)
{
    throw StationError(StationError::DatabaseError, QString::fromUtf8(sqlite3_errmsg(db)));
}
}  // namespace

SqliteRows::SqliteRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver's handle is used only when its type name is exactly "sqlite3*", so another
    // driver's handle is never cast.
    sqlite3* connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                              ? *static_cast<sqlite3* const*>(handle.data())
                              : nullptr;
    if (!connection || !db.isOpen())
        throw StationError(StationError::DatabaseError, QStringLiteral("The patient database is not open"));
    db_ = connection;
    const QByteArray sql = statement.toUtf8();
    if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement_, nullptr) != SQLITE_OK)
        fail(connection);
    // SQLite numbers parameters from 1, hence i + 1; Int and LongLong values bind as 64-bit
    // integers and any other value as UTF-8 text.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        int status = SQLITE_OK;
        if (v.isNull()) {
            status = sqlite3_bind_null(statement_, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            status = sqlite3_bind_int64(statement_, i + 1, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, since the local byte array is gone
            // after this iteration.
            status = sqlite3_bind_text(statement_, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (status != SQLITE_OK)
            fail(connection);
    }
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(statement_);
}

bool SqliteRows::next()
{
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW)
        return true;
    if (status != SQLITE_DONE)
        fail(static_cast<sqlite3*>(db_));
    return false;
}

QString SqliteRows::text(int column) const
{
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!value)
        return QString();
    // Passing the byte count keeps a text that holds a NUL character intact.
    return QString::fromUtf8(value, sqlite3_column_bytes(statement_, column));
}

}  // namespace station
