/*
 * Builds a patient-level query identifier from the typed fields and runs it through QueryJob with
 * a verification echo first. Each returned dataset becomes a PatientQueryHit whose texts are cut
 * to their attribute lengths. The job's finished and failed signals come out as hitsFound and
 * failed, and the error number is dropped.
 */
#include "worklist/PatientQuery.h"

#include "core/DateTexts.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/PersonName.h"
#include "dicom_toolkit/ToolkitQuery.h"
#include "worklist/IncomingText.h"

#include <QDate>

namespace station {

PatientQuery::PatientQuery(const DicomPeer& partner, const NetworkTimeouts& timeouts, QObject* parent)
    : QObject(parent), partner_(partner), timeouts_(timeouts)
{
    // Registered so that the hit list can travel through queued connections.
    qRegisterMetaType<QList<PatientQueryHit>>();
    connect(&job_, &QueryJob::finished, this, [this](const QList<ToolkitDataset>& matches) {
        QList<PatientQueryHit> hits;
        hits.reserve(matches.size());
        for (const ToolkitDataset& match : matches)
            hits.append(hitFrom(match));
        emit hitsFound(hits);
    });
    connect(&job_, &QueryJob::failed, this, [this](int, const QString& description) { emit failed(description); });
}

DicomPeer PatientQuery::partnerFrom(const Settings& s)
{
    return DicomPeer{s.PatientQueryIP, DicomPeer::portNumber(s.PatientQueryPort), s.PatientQueryAET, s.LocalAET};
}

ToolkitDataset PatientQuery::identifier(const QString& lastName, const QString& patientId, const QString& firstName,
                                        const QString& birthDate)
{
    // Starts from the identifier ToolkitQuery gives for the patient level; peer and timeouts stay
    // empty because only the identifier is used.
    ToolkitDataset id = ToolkitQuery({}, {}, ToolkitQuery::Level::Patient).identifier();
    const QString last = lastName.trimmed();
    // Examples: Miller and Ann give "Miller^Ann", Miller alone gives "Miller*", Ann alone gives
    // "*^Ann*". With neither, no name is set.
    const QString first = firstName.trimmed();
    // "Last^First" alone would only match patients without further name
    // parts, and "Last^" only those without a first name; the part left
    // open matches anything.
    if (!last.isEmpty() && !first.isEmpty())
        id.setText(tag::PatientName, last + QLatin1Char('^') + first);
    else if (!last.isEmpty())
        id.setText(tag::PatientName, last + QLatin1Char('*'));
    else if (!first.isEmpty())
        id.setText(tag::PatientName, QStringLiteral("*^") + first + QLatin1Char('*'));
    // The ID is set even when empty.
    id.setText(tag::PatientID, patientId.trimmed());
    // A birth date that does not parse is left out of the identifier.
    const QDate birth = DateTexts::parseShortDate(birthDate.trimmed());
    if (birth.isValid())
        id.setText(tag::PatientBirthDate, DateTexts::dicomDate(birth));
    return id;
}

PatientQueryHit PatientQuery::hitFrom(const ToolkitDataset& match)
{
    PatientQueryHit hit;
    hit.patientId = IncomingText::bounded(match.text(tag::PatientID), IncomingText::LongString);
    const PersonName name = PersonName::parse(match.text(tag::PatientName));
    hit.lastName = IncomingText::bounded(name.familyName, IncomingText::NamePart);
    hit.firstName = IncomingText::bounded(name.givenName, IncomingText::NamePart);
    const QString birth = match.text(tag::PatientBirthDate).trimmed();
    // "19800315" becomes a short date. Text that does not parse, such as "1980", is kept as sent,
    // cut to 16 characters.
    const QDate date = QDate::fromString(birth, QStringLiteral("yyyyMMdd"));
    hit.birthDate = date.isValid() ? DateTexts::shortDate(date) : IncomingText::bounded(birth, IncomingText::ShortString);
    hit.sex = IncomingText::bounded(match.text(tag::PatientSex), IncomingText::ShortString);
    return hit;
}

void PatientQuery::QueryPatient(const QString& lastName, const QString& patientId, const QString& firstName,
                                const QString& birthDate)
{
    // true asks for the echo first. start() cancels any query still running.
    job_.start(partner_, timeouts_, ToolkitQuery::Level::Patient,
               identifier(lastName, patientId, firstName, birthDate), true);
}

}  // namespace station
