/*
 * Carries out the database and panel steps of the patient dialog's Apply, which the dialog calls
 * one at a time between its questions: the blank-field check, the lookup under the entered ID, the
 * optional overwrite and the copy into the panel.
 */
#include "database/PatientDataEntry.h"

#include "database/PatientDatabase.h"
#include "database/PatientEntryAids.h"
#include "database/PatientPanel.h"

namespace station {

// The fields are checked in the dialog's order, so the first element of the result is the first
// field to ask about. A field holding only spaces counts as blank.
QList<PatientDataEntry::Field> PatientDataEntry::missingFields(const PatientEntry& entry)
{
    QList<Field> missing;
    const std::pair<Field, const QString*> required[] = {
        {LastName, &entry.lastName}, {PatientId, &entry.patientId},
        {FirstName, &entry.firstName}, {BirthDate, &entry.birthDate}};
    for (const auto& [field, text] : required) {
        if (text->trimmed().isEmpty())
            missing << field;
    }
    return missing;
}

bool PatientDataEntry::differs(const PatientRow& stored, const PatientEntry& entry)
{
    // Names and sex compare exactly, so a change of case alone counts as a difference. The birth
    // date compares as a date after readDate, so two spellings of the same date do not.
    return stored.LastName != entry.lastName || stored.FirstName != entry.firstName
           || stored.Birthdate != PatientEntryAids::readDate(entry.birthDate) || stored.Sex != entry.sex;
}

PatientDataEntry::Stored PatientDataEntry::lookUp(const QString& patientId, const PatientEntry& entry)
{
    // Opens without closing, so the connection stays usable for a following overwrite. differs is
    // false when no patient has the ID.
    Stored stored;
    db_.OpenPatientDatabase();
    stored.row = db_.patientById(patientId);
    stored.differs = stored.row && differs(*stored.row, entry);
    return stored;
}

void PatientDataEntry::overwrite(const QString& storedId, const PatientEntry& entry)
{
    db_.OpenPatientDatabase();
    // The WHERE uses storedId while the row carries entry.patientId, so an edited ID renames the
    // stored patient.
    db_.updatePatient(storedId, PatientRow{entry.patientId, entry.lastName, entry.firstName,
                                           PatientEntryAids::readDate(entry.birthDate), entry.sex});
}

void PatientDataEntry::takeIntoPanel(const PatientEntry& entry)
{
    panel_.setValue(PatientPanel::LastName, entry.lastName);
    panel_.setValue(PatientPanel::PatientID, entry.patientId);
    panel_.setValue(PatientPanel::FirstName, entry.firstName);
    // The birth date goes into the panel as the typed text, not as the parsed date.
    panel_.setValue(PatientPanel::BirthDate, entry.birthDate);
    panel_.setValue(PatientPanel::Sex, entry.sex);
    panel_.setValue(PatientPanel::AccessionNumber, entry.accessionNumber);
    panel_.setValue(PatientPanel::BodyPart, entry.bodyPart);
    panel_.setValue(PatientPanel::StudyDescription, entry.studyDescription);
}

}  // namespace station
