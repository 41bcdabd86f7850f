/*
 * Turns one GDT record into an ExamRequest or throws StationError of type TypeMismatch that names
 * the field at fault. fromRecord checks the record type, requires a patient number and a last
 * name, validates a birth date only when one is present, maps the sex code, takes the order fields
 * as present or absent, and picks the request time. The helpers parse GDT's fixed-width date and
 * time text and its sex codes.
 */
#include "ExamRequest.h"

#include "GdtRecord.h"
#include "core/StationError.h"

#include <QTime>

namespace station::gdt {

namespace {
[[noreturn]] void refuse(const QString& reason)
{
    throw StationError(StationError::TypeMismatch, reason);
}

// Only exactly eight characters are parsed; any other length gives an invalid date.
QDate gdtDate(const QString& text)
{
    return text.size() == 8 ? QDate::fromString(text, QStringLiteral("ddMMyyyy")) : QDate();
}

// Six characters are read as HHmmss and four as HHmm; any other length gives an invalid time.
QTime gdtTime(const QString& text)
{
    if (text.size() == 6)
        return QTime::fromString(text, QStringLiteral("HHmmss"));
    if (text.size() == 4)
        return QTime::fromString(text, QStringLiteral("HHmm"));
    return {};
}

std::optional<QString> optionalText(const GdtRecord& record, int field)
{
    const QString value = record.text(field);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// GDT 2.x writes 1/2, GDT 3 writes M/W/D/X.
QString sexOf(const QString& code)
{
    const QString c = code.toUpper();
    if (c.isEmpty())
        return {};
    if (c == QLatin1String("1") || c == QLatin1String("M"))
        return QStringLiteral("M");
    if (c == QLatin1String("2") || c == QLatin1String("W") || c == QLatin1String("F"))
        return QStringLiteral("F");
    return QStringLiteral("O");
}
}  // namespace

ExamRequest ExamRequest::fromRecord(const GdtRecord& record, const QDateTime& arrival)
{
    if (record.recordType() != QLatin1String(GdtRecord::NewExaminationRequest))
        refuse(QStringLiteral("record type %1 is not a new examination request (6302)").arg(record.recordType()));
    ExamRequest r;
    r.patientId = record.text(GdtRecord::PatientNumber);
    if (r.patientId.isEmpty())
        refuse(QStringLiteral("no patient number (field 3000)"));
    r.lastName = record.text(GdtRecord::LastName);
    if (r.lastName.isEmpty())
        refuse(QStringLiteral("no last name (field 3101)"));
    r.firstName = record.text(GdtRecord::FirstName);
    const QString birth = record.text(GdtRecord::BirthDate);
    if (!birth.isEmpty()) {
        r.birthDate = gdtDate(birth);
        if (!r.birthDate.isValid())
            refuse(QStringLiteral("birth date \"%1\" (field 3103) is not a date ddmmyyyy").arg(birth));
    }
    r.sex = sexOf(record.text(GdtRecord::Sex));
    r.accessionNumber = optionalText(record, GdtRecord::RequestIdent);
    r.bodyPart = optionalText(record, GdtRecord::ProcedureField);
    r.studyDescription = optionalText(record, GdtRecord::TestDescription);
    // The comment is used only when the test description is missing or empty.
    if (!r.studyDescription)
        r.studyDescription = optionalText(record, GdtRecord::Comment);

    const QDate day = gdtDate(record.text(GdtRecord::SavedDate));
    const QTime time = gdtTime(record.text(GdtRecord::SavedTime));
    // Both parts must parse; if either is missing or malformed, the arrival time is used.
    r.time = day.isValid() && time.isValid() ? QDateTime(day, time) : arrival;
    return r;
}

}  // namespace station::gdt
