#include "worklist/WorklistEntry.h"

#include "core/DateTexts.h"
#include "dicom_toolkit/DicomTags.h"

#include <QDate>
#include <QTime>

namespace station {

namespace {
// DICOM TM "HHMMSS.FFFFFF" with minutes and seconds optional (and the
// colons of older writers tolerated).
QString timeText(const QString& tm)
{
    QString digits = tm.trimmed();
    digits.remove(QLatin1Char(':'));
    digits = digits.section(QLatin1Char('.'), 0, 0);
    if (digits.size() == 2 || digits.size() == 4 || digits.size() == 6) {
        const QTime t = QTime::fromString(digits.leftJustified(6, QLatin1Char('0')), QStringLiteral("HHmmss"));
        if (t.isValid())
            return t.toString(QStringLiteral("HH:mm:ss"));
    }
    return tm.trimmed();
}

// DICOM DA "yyyyMMdd" (and the dotted form of older writers) as a short date.
QString dateText(const QString& da)
{
    QString digits = da.trimmed();
    digits.remove(QLatin1Char('.'));
    const QDate d = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? DateTexts::shortDate(d) : da.trimmed();
}
}  // namespace

QString WorklistEntry::column(int c) const
{
    switch (c) {
    case Time: return time;
    case LastName: return lastName;
    case FirstName: return firstName;
    case MiddleName: return middleName;
    case BirthDate: return birthDate;
    case PatientID: return patientId;
    case Sex: return sex;
    case AccessionNumber: return accessionNumber;
    case BodyPart: return bodyPart;
    case StudyDescription: return studyDescription;
    default: return {};
    }
}

QString WorklistEntry::withoutApostrophes(const QString& name)
{
    QString result = name;
    return result.replace(QLatin1Char('\''), QChar(0x00B4));
}

WorklistEntry WorklistEntry::fromAppointment(const WorklistDatabase::Appointment& a)
{
    WorklistEntry e;
    e.time = a.TerminZeit.time().toString(QStringLiteral("HH:mm:ss"));
    e.lastName = a.LastName;
    e.firstName = a.FirstName;
    const QDate birth = QDate::fromString(a.Birthdate, Qt::ISODate);
    e.birthDate = birth.isValid() ? DateTexts::shortDate(birth) : a.Birthdate;
    e.patientId = a.PATID;
    e.sex = a.Sex;
    e.accessionNumber = a.AccessionNumber.value_or(QString());
    e.bodyPart = a.TerminBodypart.value_or(QString());
    e.studyDescription = a.StudyDescription.value_or(QString());
    return e;
}

WorklistEntry WorklistEntry::fromMatch(const ToolkitDataset& match)
{
    WorklistEntry e;
    const QStringList name = match.text(tag::PatientName).split(QLatin1Char('^'));
    e.lastName = withoutApostrophes(name.value(0).trimmed());
    e.firstName = withoutApostrophes(name.value(1).trimmed());
    e.middleName = withoutApostrophes(name.value(2).trimmed());
    e.accessionNumber = match.text(tag::AccessionNumber);
    e.bodyPart = match.text(tag::BodyPartExamined);
    e.studyDescription = match.text(tag::StudyDescription);
    e.time = timeText(match.firstItem(tag::ScheduledProcedureStepSequence).text(tag::ScheduledProcedureStepStartTime));
    e.birthDate = dateText(match.text(tag::PatientBirthDate));
    e.patientId = match.text(tag::PatientID);
    e.sex = match.text(tag::PatientSex);
    return e;
}

}  // namespace station
