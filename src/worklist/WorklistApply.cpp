/*
 * Carries a chosen worklist entry into the station's current patient and study. storedStudyFor()
 * opens the patient database only for the accession look-up and closes it again. apply() clears
 * the previous patient for a new patient, fills the patient panel from the entry, starts a study
 * when the caller chose one, announces the new caption and saves the patient. Each record or
 * database step runs inside the ErrorGuard, so a failing step is logged and the later ones still
 * run.
 */
#include "worklist/WorklistApply.h"

#include "core/ErrorGuard.h"
#include "core/StationIdentity.h"
#include "database/CurrentStudy.h"
#include "database/ImageRecords.h"
#include "database/PatientDatabase.h"
#include "database/PatientPanel.h"
#include "database/PatientRecords.h"
#include "dicom_toolkit/NewUID.h"

namespace station {

WorklistApply::WorklistApply(PatientRecords& patients, ImageRecords& images, PatientPanel& panel, CurrentStudy& study,
                             PatientDatabase& database, const Logger& logger, const StationIdentity& identity,
                             QObject* parent)
    : QObject(parent), patients_(patients), images_(images), panel_(panel), study_(study), db_(database),
      logger_(logger), identity_(identity)
{
}

QString WorklistApply::storedStudyFor(const QString& accessionNumber)
{
    // An empty accession number never matches a stored study, so the database is not opened at
    // all.
    if (accessionNumber.isEmpty())
        return {};
    ErrorGuard guard(logger_, QStringLiteral("WorklistForm cmdApply"));
    QString studyUid;
    // Opened outside the guarded step and closed after it, so the close also runs when the look-up
    // fails.
    db_.OpenPatientDatabase();
    guard.step([&] {
        const QList<ImageRecord> studies = db_.studiesWithAccession(accessionNumber);
        // Several studies may share the number; the first one returned is taken.
        if (!studies.isEmpty())
            studyUid = studies.first().StudyUID;
    });
    db_.ClosePatientDatabase();
    return studyUid;
}

void WorklistApply::apply(const WorklistEntry& entry, Mode mode, StudyChoice choice, const QString& storedStudyUid)
{
    ErrorGuard guard(logger_, QStringLiteral("WorklistForm cmdApply"));
    if (mode == Mode::NewPatient) {
        guard.step([&] { patients_.ClearStudy(); });
        guard.step([&] { patients_.ClearPatientInformation(); });
        study_.StudyInstanceUID.clear();
        study_.SeriesInstanceUID.clear();
    }
    panel_.setValue(PatientPanel::PatientID, entry.patientId);
    panel_.setValue(PatientPanel::LastName, entry.lastName);
    panel_.setValue(PatientPanel::FirstName, entry.firstName);
    panel_.setValue(PatientPanel::BirthDate, entry.birthDate);
    panel_.setValue(PatientPanel::Sex, entry.sex);
    panel_.setValue(PatientPanel::AccessionNumber, entry.accessionNumber);
    panel_.setValue(PatientPanel::StudyDescription, entry.studyDescription);
    panel_.setValue(PatientPanel::BodyPart, entry.bodyPart);

    if (choice != StudyChoice::None) {
        guard.step([&] {
            // JoinStored with an empty stored UID still gets a fresh study UID; the series UID is
            // new in either case.
            const QString studyUid = choice == StudyChoice::JoinStored && !storedStudyUid.isEmpty() ? storedStudyUid : NewUID();
            study_.startStudy(studyUid, NewUID(), clock());
        });
    }
    emit patientApplied(PatientRecords::windowCaption(identity_, entry.patientId, entry.lastName, entry.firstName));
    guard.step([&] { patients_.addPatientToDatabase(); });
    // The images of the placeholder patient belong to the assigned one, in
    // the database as in the images that will be sent.
    if (mode == Mode::Assignment)
        guard.step([&] { images_.ApplyCurrentPatientSettingsToImages(); });
}

}  // namespace station
