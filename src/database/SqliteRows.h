#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;
struct sqlite3_stmt;

namespace station {

// The rows of one statement read straight from SQLite, on the handle of a Qt
// connection. For the browser's lists of thousands of rows: Qt's driver
// converts every value twice (to UTF-16 in SQLite, then into a QVariant) and
// spends longer on that than SQLite takes to find the rows.
class SqliteRows {
public:
    // Binds the values (texts, whole numbers, nulls) in order. Throws
    // StationError when the statement cannot be prepared or bound.
    SqliteRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values);
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // The next row; false after the last. Throws StationError on a failure.
    bool next();
    // A column of the current row as text; a null text for NULL.
    QString text(int column) const;

private:
    void* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace station
