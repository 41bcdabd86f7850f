/*
 * Keeps the current patient in step between the panel model, its copy in CurrentStudy and the
 * patient database. Loading an image fills the empty panel rows from the stored patient and the
 * image header, copies the study identifiers and then stores the panel's patient; imports store a
 * record directly, finding or generating its ID. Fallible actions run as ErrorGuard steps, and a
 * step that throws returns false while the steps after it still run. The window learns of changes
 * only through the emitted signals.
 */
#include "database/PatientRecords.h"

#include "core/DateTexts.h"
#include "core/StationError.h"
#include "core/StationFolders.h"
#include "database/DatabaseValues.h"
#include "database/ImagePatientFields.h"

namespace station {

namespace {
// One log source name shared by both addPatientToDatabase overloads.
const QString AddPatientSource = QStringLiteral("Mainform AddPatient2Database");
}  // namespace

PatientRecords::PatientRecords(StationContext& context, PatientDatabase& database, PatientPanel& panel,
                               CurrentStudy& study, QObject* parent)
    : QObject(parent), ctx_(context), db_(database), panel_(panel), study_(study)
{
}

void PatientRecords::ReadPatientPanel()
{
    PatientRecord& p = study_.Patient;
    p.LastName = panel_.value(PatientPanel::LastName);
    p.PatientID = panel_.value(PatientPanel::PatientID);
    p.FirstName = panel_.value(PatientPanel::FirstName);
    p.BirthDate = panel_.value(PatientPanel::BirthDate);
    const QString sex = panel_.value(PatientPanel::Sex);
    // An empty sex becomes a single blank and a longer text keeps only its first character, so
    // "Male" becomes "M".
    p.Sex = sex.isEmpty() ? QStringLiteral(" ") : sex.left(1);
    p.AccessionNumber = panel_.value(PatientPanel::AccessionNumber);
    p.BodyPart = panel_.value(PatientPanel::BodyPart);
    p.StudyDescription = panel_.value(PatientPanel::StudyDescription);
    p.ImageComment = imageComment_;
}

void PatientRecords::ClearPatientInformation()
{
    panel_.clear();
}

void PatientRecords::ClearStudy()
{
    study_.endStudy();
    emit studyEnded();
}

void PatientRecords::showComment(const QString& comment)
{
    imageComment_ = comment;
    emit commentChanged(comment);
}

void PatientRecords::LoadPatientData(const ImageHeader& image)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("Mainform LoadPatientData"));
    db_.OpenPatientDatabase();
    // Both levels of the query result must be present; when either is missing the method returns
    // before any panel row changes.
    const auto stored = db_.QueryPatientDatabase([&](PatientDatabase& d) { return d.patientById(image.PatientID); });
    if (!stored || !*stored)
        return;
    const PatientRow& row = **stored;
    // Rows the user already filled are kept and only empty rows take the stored or image value;
    // each row is its own guarded step, so one failing row does not stop the others.
    const auto fillEmpty = [&](int panelRow, const QString& value) {
        guard.step([&] {
            if (panel_.value(panelRow).isEmpty())
                panel_.setValue(panelRow, value);
        });
    };
    fillEmpty(PatientPanel::PatientID, row.PATID);
    fillEmpty(PatientPanel::LastName, row.LastName);
    fillEmpty(PatientPanel::FirstName, row.FirstName);
    fillEmpty(PatientPanel::BirthDate, DateTexts::shortDate(row.Birthdate));
    fillEmpty(PatientPanel::Sex, row.Sex);
    fillEmpty(PatientPanel::AccessionNumber, image.AccessionNumber);
    fillEmpty(PatientPanel::BodyPart, image.BodyPartExamined);
    fillEmpty(PatientPanel::StudyDescription, image.StudyDescription);
    // The connection closes here; addPatientToDatabase at the end opens it again.
    db_.ClosePatientDatabase();

    guard.step([&] {
        emit captionChanged(windowCaption(ctx_.identity, panel_.value(PatientPanel::PatientID),
                                          panel_.value(PatientPanel::LastName), panel_.value(PatientPanel::FirstName)));
    });
    // The loaded image's study and series UIDs, study date and study time become the current
    // study's.
    study_.StudyInstanceUID = image.StudyInstanceUID;
    study_.SeriesInstanceUID = image.SeriesInstanceUID;
    study_.StudyDate = image.StudyDate;
    study_.StudyTime = image.StudyTime;
    guard.step([&] {
        if (ctx_.settings.SecDisp == 1)
            emit secondaryCaptionChanged(windowCaption(ctx_.identity, panel_.value(PatientPanel::PatientID),
                                                       panel_.value(PatientPanel::LastName),
                                                       panel_.value(PatientPanel::FirstName)));
    });
    guard.step([&] { emit xrayButtonImageChanged(QStringLiteral("xray")); });
    guard.step([&] { showComment(image.ImageComments); });
    guard.step([&] {
        // The exposure index shows in status panel 3 only for an image that has a detector range
        // and a nonempty value, for example "EXI: 250".
        if (image.HasDetectorRange && !image.RelativeXRayExposure.isEmpty())
            emit statusTextChanged(3, QStringLiteral("EXI: ") + image.RelativeXRayExposure);
    });
    // Runs after the panel is complete, so ReadPatientPanel copies the merged rows into
    // CurrentStudy before the existence check.
    addPatientToDatabase();
}

void PatientRecords::LoadPatientData(const ToolkitImage& image)
{
    ImageHeader header;
    // A temporary guard around the header read; if reading throws, the default-constructed header
    // is loaded instead.
    ErrorGuard(ctx_.logger, QStringLiteral("Mainform LoadPatientData")).step([&] {
        header = ImagePatientFields::header(image);
    });
    LoadPatientData(header);
}

void PatientRecords::addPatientToDatabase()
{
    ReadPatientPanel();
    const PatientRecord& patient = study_.Patient;
    // Without an ID nothing is stored and the failure is only logged, though the panel rows have
    // already been copied into CurrentStudy.
    if (patient.PatientID.isEmpty()) {
        ctx_.logger.logError(StationError::Explanatory,
                             QStringLiteral("Failed to add patient to database (no patid found!)"),
                             QStringLiteral("AddPatient2Database"));
        return;
    }
    ErrorGuard guard(ctx_.logger, AddPatientSource);
    db_.OpenPatientDatabase();
    int stored = 0;
    // The number of stored rows with this ID decides in storeIfNew whether the patient is new.
    guard.step([&] { stored = db_.countPatients(patient.PatientID); });
    storeIfNew(guard, patient, stored);
}

bool PatientRecords::addPatientToDatabase(PatientRecord& record)
{
    ErrorGuard guard(ctx_.logger, AddPatientSource);
    db_.OpenPatientDatabase();
    int stored = 0;
    // With an ID only that ID is checked; without one, a stored patient with the same last name,
    // first name and birth date lends its ID, and stored = 1 keeps storeIfNew from inserting a
    // duplicate.
    if (!record.PatientID.isEmpty()) {
        guard.step([&] { stored = db_.countPatients(record.PatientID); });
    } else {
        QStringList ids;
        guard.step([&] {
            ids = db_.findPatientIds(record.LastName, record.FirstName, DatabaseValues::parseDate(record.BirthDate));
        });
        if (ids.isEmpty()) {
            // No match: a timestamp ID no stored patient has is generated and written back into
            // the caller's record.
            record.PatientID = unusedGeneratedId(guard);
        } else {
            record.PatientID = ids.first();
            stored = 1;
        }
    }
    storeIfNew(guard, record, stored);
    return true;
}

void PatientRecords::storeIfNew(ErrorGuard& guard, const PatientRecord& patient, int storedCount)
{
    // Any nonzero count skips the insert.
    if (storedCount != 0) {
        ctx_.debug(QStringLiteral("Patient already exists, skipping db entry."));
        return;
    }
    ctx_.debug(QStringLiteral("Adding patient to database"));
    // Missing names are stored as "Unknown" and an empty or blank sex as "O"; the panel and record
    // keep their own texts.
    const auto orUnknown = [](const QString& name) { return name.isEmpty() ? QStringLiteral("Unknown") : name; };
    PatientRow row;
    row.PATID = patient.PatientID;
    row.FirstName = orUnknown(patient.FirstName);
    row.LastName = orUnknown(patient.LastName);
    row.Sex = patient.Sex.trimmed().isEmpty() ? QStringLiteral("O") : patient.Sex;
    // A birth date that is no date leaves the column empty, as a failed
    // assignment of the value would; the patient is still stored.
    guard.step([&] {
        // An empty birth date stores today's date from clock; otherwise parseDate must give a
        // valid date, or the step throws TypeMismatch and Birthdate stays invalid.
        row.Birthdate = patient.BirthDate.trimmed().isEmpty() ? clock().date()
                                                              : DatabaseValues::parseDate(patient.BirthDate);
        if (!row.Birthdate.isValid())
            throw StationError(StationError::TypeMismatch, QStringLiteral("Type mismatch: ") + patient.BirthDate);
    });
    // "OK" is logged only when the insert step succeeds.
    if (guard.step([&] { db_.insertPatient(row); }))
        ctx_.debug(QStringLiteral("OK"));
}

QString PatientRecords::GeneratePatientID(const QDateTime& now)
{
    // A four-digit year followed by month, day, hour, minute and second of two digits each, so the
    // IDs sort by time.
    return now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Two imports within one second would otherwise share a generated ID and mix
// two patients' images under one patient; the next free second is taken.
QString PatientRecords::unusedGeneratedId(ErrorGuard& guard)
{
    // Starting from now, each taken ID moves the time on by one second, for at most 86400 tries, a
    // day's worth of seconds; a failed count also stops the search and returns the ID last tried.
    QDateTime when = clock();
    QString id = GeneratePatientID(when);
    for (int attempt = 0; attempt < 86400; ++attempt) {
        int stored = 0;
        if (!guard.step([&] { stored = db_.countPatients(id); }) || stored == 0)
            break;
        when = when.addSecs(1);
        id = GeneratePatientID(when);
    }
    return id;
}

void PatientRecords::applyEmergencyPatient(const QString& buttonCaption)
{
    // Ending the previous study first gives the placeholder patient a new one.
    ClearStudy();
    const QString e = buttonCaption.toUpper();
    // The upper-cased caption, "EMERGENCY" by default, fills last name, first name and study
    // description; the ID is the fixed placeholder and the birth date is today.
    panel_.setValue(PatientPanel::LastName, e);
    panel_.setValue(PatientPanel::PatientID, EmergencyPatientID);
    panel_.setValue(PatientPanel::FirstName, e);
    panel_.setValue(PatientPanel::BirthDate, DateTexts::shortDate(clock().date()));
    panel_.setValue(PatientPanel::Sex, QStringLiteral("O"));
    panel_.setValue(PatientPanel::AccessionNumber, QStringLiteral(""));
    panel_.setValue(PatientPanel::BodyPart, QStringLiteral(""));
    panel_.setValue(PatientPanel::StudyDescription, e);
    showComment(QStringLiteral(""));
    // Storing reads the panel into CurrentStudy first, so showCaption below builds the caption
    // from the placeholder values.
    addPatientToDatabase();
    showCaption(true);
    emit xrayButtonImageChanged(QStringLiteral("xray"));
}

void PatientRecords::showCaption(bool emergency)
{
    const PatientRecord& p = study_.Patient;
    emit captionChanged(windowCaption(ctx_.identity, p.PatientID, p.LastName, p.FirstName, emergency));
}

QString PatientRecords::windowCaption(const StationIdentity& identity, const QString& patientId,
                                      const QString& lastName, const QString& firstName, bool emergency)
{
    // For example title "T", version "1.0", ID "7", last name "L" and first name "F" give "T 1.0 -
    // 7, L / F", or "T 1.0 - 7, L, F" for the emergency form.
    return identity.ApplicationTitle + QLatin1Char(' ') + identity.VersionText + QStringLiteral(" - ") + patientId
           + QStringLiteral(", ") + lastName + (emergency ? QStringLiteral(", ") : QStringLiteral(" / ")) + firstName;
}

}  // namespace station
