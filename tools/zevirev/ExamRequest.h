#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace station::gdt {

class GdtRecord;

// A new examination request (GDT record 6302) as one appointment of the
// local worklist. Patient: 3000 number, 3101 last name, 3102 first name,
// 3103 birth date (ddmmyyyy), 3110 sex (1 male, 2 female). Order: 8310 the
// request ident (the accession number the images will carry), 8402 the
// procedure field (the body part), 8411 the test description or else 6227
// the comment (the study description), 6200/6201 the date and time of the
// request (the arrival time when they are missing).
struct ExamRequest {
    QDateTime time;
    QString patientId;
    QString lastName;
    QString firstName;
    QDate birthDate;  // null when the record has none
    QString sex;      // "M", "F", "O", or "" when the record has none
    std::optional<QString> accessionNumber;
    std::optional<QString> bodyPart;
    std::optional<QString> studyDescription;

    // Throws StationError naming what is missing or wrong.
    static ExamRequest fromRecord(const GdtRecord& record, const QDateTime& arrival);
};

}  // namespace station::gdt
