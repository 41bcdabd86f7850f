#pragma once

#include <QDate>
#include <QString>

namespace station {

// One row of the Patient table as the database holds it.
struct PatientRow {
    QString PATID;
    QString LastName;
    QString FirstName;
    QDate Birthdate;  // invalid when the row has none
    QString Sex;

    bool operator==(const PatientRow&) const = default;
};

}  // namespace station
