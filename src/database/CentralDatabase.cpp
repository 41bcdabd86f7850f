/*
 * Builds the connection string for the assigned central server, with fixed login and database
 * settings.
 */
#include "database/CentralDatabase.h"

namespace station {

QString CentralDatabase::connectionString() const
{
    return QStringLiteral("driver={SQL Server};server=") + server_
        + QStringLiteral(";uid=K481;pwd=QmLwpz846;database=OLMDB2");
}

}  // namespace station
