#pragma once

#include <QString>

class QSqlDatabase;

namespace station {

// The layout of "local.mdb" that this station writes, and the upgrade of a
// file an earlier version wrote. A fresh station copies the template
// ("defaultlocal.mdb", generated from data/database/local.sql), which has the
// current layout already; a station that keeps its database across an update
// gets the same tables, indexes and triggers here, filled from its rows.
// The version is the file's user_version.
class PatientDatabaseSchema {
public:
    static constexpr int CurrentVersion = 1;

    // Brings an open database up to CurrentVersion in one transaction, so a
    // failure (a full disk, a read-only file) leaves the file as it was.
    // A file without the station's tables is left alone. False on failure,
    // with the database's message in *error.
    static bool upgrade(QSqlDatabase& db, QString* error = nullptr);

    static int version(QSqlDatabase& db);
};

}  // namespace station
