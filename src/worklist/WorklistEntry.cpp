/*
 * Builds worklist rows from the two sources and reads them back column by column. Both builders
 * pass every text through IncomingText::bounded before storing it. Node matches also get their
 * DICOM time and date rewritten for display, and apostrophes in their names replaced. column()
 * supplies the text the model uses both for display and for sorting.
 */
#include "worklist/WorklistEntry.h"

#include "core/DateTexts.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/PersonName.h"
#include "worklist/IncomingText.h"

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
    // Drops fractional seconds: "14:05:30.123" becomes "140530.123" once the colons are removed,
    // then "140530".
    digits = digits.section(QLatin1Char('.'), 0, 0);
    // Only the hour, hour-and-minute and full forms are padded: "0930" becomes "093000" and shows
    // as "09:30:00". Other lengths and invalid times return the trimmed input unchanged.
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
    // An unparsable value such as "1980" is shown as received, trimmed, rather than dropped.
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
    // Any index outside the ten columns, ColumnCount included, yields an empty text.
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
    // Only the time of day of the appointment is kept; its date does not appear in the row.
    e.time = a.TerminZeit.time().toString(QStringLiteral("HH:mm:ss"));
    e.lastName = IncomingText::bounded(a.LastName, IncomingText::NamePart);
    e.firstName = IncomingText::bounded(a.FirstName, IncomingText::NamePart);
    // An ISO birth date becomes the short form; anything else is kept as bounded raw text.
    const QDate birth = QDate::fromString(a.Birthdate, Qt::ISODate);
    e.birthDate = birth.isValid() ? DateTexts::shortDate(birth) : IncomingText::bounded(a.Birthdate, IncomingText::ShortString);
    e.patientId = IncomingText::bounded(a.PATID, IncomingText::LongString);
    e.sex = IncomingText::bounded(a.Sex, IncomingText::ShortString);
    // Missing optional fields become empty texts; the middle name is never set for appointments.
    e.accessionNumber = IncomingText::bounded(a.AccessionNumber.value_or(QString()), IncomingText::ShortString);
    e.bodyPart = IncomingText::bounded(a.TerminBodypart.value_or(QString()), IncomingText::ShortString);
    e.studyDescription = IncomingText::bounded(a.StudyDescription.value_or(QString()), IncomingText::LongString);
    return e;
}

WorklistEntry WorklistEntry::fromMatch(const ToolkitDataset& match)
{
    WorklistEntry e;
    const PersonName name = PersonName::parse(match.text(tag::PatientName));
    // Bounded first, then the apostrophe swap. It replaces one character by one, so the length
    // stays within the bound.
    e.lastName = withoutApostrophes(IncomingText::bounded(name.familyName, IncomingText::NamePart));
    e.firstName = withoutApostrophes(IncomingText::bounded(name.givenName, IncomingText::NamePart));
    e.middleName = withoutApostrophes(IncomingText::bounded(name.middleName, IncomingText::NamePart));
    e.accessionNumber = IncomingText::bounded(match.text(tag::AccessionNumber), IncomingText::ShortString);
    e.bodyPart = IncomingText::bounded(match.text(tag::BodyPartExamined), IncomingText::ShortString);
    e.studyDescription = IncomingText::bounded(match.text(tag::StudyDescription), IncomingText::LongString);
    // The scheduled time lives in the first scheduled procedure step item, not at the top level of
    // the match.
    e.time = IncomingText::bounded(
        timeText(match.firstItem(tag::ScheduledProcedureStepSequence).text(tag::ScheduledProcedureStepStartTime)),
        IncomingText::ShortString);
    e.birthDate = IncomingText::bounded(dateText(match.text(tag::PatientBirthDate)), IncomingText::ShortString);
    e.patientId = IncomingText::bounded(match.text(tag::PatientID), IncomingText::LongString);
    e.sex = IncomingText::bounded(match.text(tag::PatientSex), IncomingText::ShortString);
    return e;
}

}  // namespace station
