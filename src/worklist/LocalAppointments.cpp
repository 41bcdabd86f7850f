/*
 * Reads the appointment rows of the database at databasePath inside an ErrorGuard step. It then
 * turns each row read into a WorklistEntry, keeping their order.
 */
#include "worklist/LocalAppointments.h"

#include "core/ErrorGuard.h"

namespace station {

QList<WorklistEntry> LocalAppointments::load(const QString& databasePath, const Logger& logger)
{
    ErrorGuard guard(logger, QStringLiteral("WorklistForm WLQueryLocal"));
    QList<WorklistDatabase::Appointment> rows;
    guard.step([&] { WorklistDatabase(databasePath).appointments(rows); });
    QList<WorklistEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows)
        entries.append(WorklistEntry::fromAppointment(row));
    return entries;
}

}  // namespace station
