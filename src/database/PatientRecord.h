#pragma once

#include <QString>

namespace station {

// The patient fields of one image or of the current patient, as texts.
struct PatientRecord {
    QString PatientID;
    QString LastName;
    QString FirstName;
    QString BirthDate;  // in the station's short date format
    QString Sex;        // "M", "F", "O", or a blank when nothing was entered
    QString BodyPart;
    QString StudyDescription;
    QString AccessionNumber;
    QString ImageComment;

    bool operator==(const PatientRecord&) const = default;
};

}  // namespace station
