#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

namespace station {

struct PatientRow;

// One row of the database browser's list: a patient (patient search) or one
// study of a patient (study search). Besides what the four columns show, a
// row carries what the pop-up commands and the image list need: the study's
// UID (the row's tool tip) and the stored birth date and sex (its tag).
struct BrowserRow {
    QString patientId;
    QString lastName;
    QString firstName;
    QDate birthdate;
    QString sex;
    bool study = false;  // a row of the study search
    QString studyDate;   // study search: as stored, "yyyy-MM-dd HH:mm:ss"
    QString studyUid;    // study search

    static BrowserRow fromPatient(const PatientRow& patient);

    // The fourth column: the birth date (patients) or the study date and
    // time (studies) in the station's date format.
    QString dateText() const;
    // The stored birth date as text, "|", the stored sex.
    QString tag() const;
};

using BrowserRows = QList<BrowserRow>;

}  // namespace station

Q_DECLARE_METATYPE(station::BrowserRow)
Q_DECLARE_METATYPE(station::BrowserRows)
