/*
 * Builds browser rows from patient records and renders a row's date column and tag; study rows
 * keep their date as stored text and parse it only when it is shown.
 */
#include "database/BrowserRow.h"

#include "core/DateTexts.h"
#include "database/DatabaseValues.h"
#include "database/PatientRow.h"

namespace station {

BrowserRow BrowserRow::fromPatient(const PatientRow& patient)
{
    BrowserRow row;
    row.patientId = patient.PATID;
    row.lastName = patient.LastName;
    row.firstName = patient.FirstName;
    row.birthdate = patient.Birthdate;
    row.sex = patient.Sex;
    return row;
}

QString BrowserRow::dateText() const
{
    if (study) {
        const QDateTime when = DatabaseValues::toDateTime(studyDate);
        // A stored study date that does not parse shows as an empty cell.
        return when.isValid() ? DateTexts::generalDate(when) : QString();
    }
    return birthdate.isValid() ? DateTexts::shortDate(birthdate) : QString();
}

QString BrowserRow::tag() const
{
    // Without a valid birth date the tag starts with the bar, as in "|M".
    return (birthdate.isValid() ? DateTexts::shortDate(birthdate) : QString()) + QLatin1Char('|') + sex;
}

}  // namespace station
