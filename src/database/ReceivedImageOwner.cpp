/*
 * Compares patient IDs with surrounding blanks ignored and letters of either case alike, so " ab12
 * " matches "AB12".
 */
#include "database/ReceivedImageOwner.h"

namespace station {

bool ReceivedImageOwner::belongsToCurrentPatient(const QString& imagePatientId, const QString& currentPatientId)
{
    return imagePatientId.trimmed().compare(currentPatientId.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace station
