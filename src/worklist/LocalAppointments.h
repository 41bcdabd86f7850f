#pragma once

#include "worklist/WorklistEntry.h"

#include <QList>
#include <QString>

namespace station {

class Logger;

// The appointments of the local database "gdt/worklist.dat" as worklist
// entries. Whatever fails ends the reading there: it is logged under
// "WorklistForm WLQueryLocal" and the entries read before stay.
class LocalAppointments {
public:
    static QList<WorklistEntry> load(const QString& databasePath, const Logger& logger);
};

}  // namespace station
