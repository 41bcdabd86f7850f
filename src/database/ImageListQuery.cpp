/*
 * Chooses the image list's source: a study's images by UID, or a patient's images by ID and names.
 */
#include "database/ImageListQuery.h"

#include "database/PatientDatabase.h"

namespace station {

QList<ImageRecord> ImageListQuery::images(PatientDatabase& database) const
{
    return ofStudy ? database.imagesOfStudy(studyUid) : database.imagesOfPatient(patientId, lastName, firstName);
}

}  // namespace station
