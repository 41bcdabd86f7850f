#pragma once

#include <QString>

namespace station {

// The connection to the central database server named by "Query"/"DB-Server".
// The options dialog assigns it anew each time it is confirmed; no operation
// of the station opens it, so the station never depends on that server.
class CentralDatabase {
public:
    void assignServer(const QString& server) { server_ = server; }
    const QString& server() const { return server_; }
    // The connection string of the server's login and database.
    QString connectionString() const;

private:
    QString server_;
};

}  // namespace station
