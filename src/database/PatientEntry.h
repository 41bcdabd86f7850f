#pragma once

#include <QString>

namespace station {

// What the patient data dialog holds: the eight fields of the patient panel
// as typed (the birth date as text, the sex "M", "F" or "O").
struct PatientEntry {
    QString lastName;
    QString patientId;
    QString firstName;
    QString birthDate;
    QString sex;
    QString accessionNumber;
    QString bodyPart;
    QString studyDescription;
};

}  // namespace station
