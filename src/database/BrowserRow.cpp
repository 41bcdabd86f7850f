#include "database/BrowserRow.h"

#include "core/DateTexts.h"
#include "database/ImageRecord.h"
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

BrowserRow BrowserRow::fromStudy(const ImageRecord& study)
{
    BrowserRow row;
    row.patientId = study.FKeyPatID1;
    row.lastName = study.LastName;
    row.firstName = study.FirstName;
    row.birthdate = study.Birthdate;
    row.sex = study.Sex;
    row.study = true;
    row.studyDate = study.StudyDate;
    row.studyUid = study.StudyUID;
    return row;
}

QString BrowserRow::dateText() const
{
    if (study)
        return studyDate.isValid() ? DateTexts::generalDate(studyDate) : QString();
    return birthdate.isValid() ? DateTexts::shortDate(birthdate) : QString();
}

QString BrowserRow::tag() const
{
    return (birthdate.isValid() ? DateTexts::shortDate(birthdate) : QString()) + QLatin1Char('|') + sex;
}

}  // namespace station
