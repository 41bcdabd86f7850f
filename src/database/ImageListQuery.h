#pragma once

#include "database/ImageRecord.h"

#include <QList>
#include <QString>

namespace station {

class PatientDatabase;

// Which images the image list shows: those of a patient (a row of the
// patient search: ID and names) or those of a study (a row of the study
// search), newest first.
struct ImageListQuery {
    QString patientId;
    QString lastName;
    QString firstName;
    QString studyUid;  // set: the study's images
    bool ofStudy = false;

    // Throws StationError when the database fails.
    QList<ImageRecord> images(PatientDatabase& database) const;
};

}  // namespace station
