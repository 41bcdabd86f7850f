#pragma once

#include "database/WorklistDatabase.h"
#include "dicom_toolkit/ToolkitDataset.h"

#include <QString>

namespace station {

// One row of the worklist window: a scheduled examination from the local
// appointments or from the worklist node, as the user sees and applies it.
struct WorklistEntry {
    // The window's columns, in their order.
    enum Column {
        Time,              // scheduled start "hh:mm:ss"
        LastName,
        FirstName,
        MiddleName,        // worklist node entries only
        BirthDate,         // short date
        PatientID,
        Sex,
        AccessionNumber,
        BodyPart,
        StudyDescription,
        ColumnCount
    };

    QString time;
    QString lastName;
    QString firstName;
    QString middleName;
    QString birthDate;
    QString patientId;
    QString sex;
    QString accessionNumber;
    QString bodyPart;
    QString studyDescription;

    QString column(int c) const;

    friend bool operator==(const WorklistEntry&, const WorklistEntry&) = default;

    // Names from the node may carry an apostrophe; the station's patient
    // data has always shown it as an acute accent (U+00B4).
    static QString withoutApostrophes(const QString& name);

    // Both take texts as IncomingText bounds them.
    static WorklistEntry fromAppointment(const WorklistDatabase::Appointment& appointment);
    // A match of the worklist query. Whatever the match lacks stays empty; the
    // name is the alphabetic one (PersonName).
    static WorklistEntry fromMatch(const ToolkitDataset& match);
};

}  // namespace station
