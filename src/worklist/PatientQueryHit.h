#pragma once

#include <QString>

namespace station {

// One patient found by the patient query, as the patient data dialog takes it.
struct PatientQueryHit {
    QString patientId;
    QString lastName;
    QString firstName;
    QString birthDate;  // short date when the partner sent a valid date, else its text
    QString sex;

    friend bool operator==(const PatientQueryHit&, const PatientQueryHit&) = default;
};

}  // namespace station
