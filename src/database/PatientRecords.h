#pragma once

#include "core/ErrorGuard.h"
#include "core/StationContext.h"
#include "database/CurrentStudy.h"
#include "database/ImageHeader.h"
#include "database/PatientDatabase.h"
#include "database/PatientPanel.h"
#include "database/PatientRecord.h"
#include "database/PatientWindowHooks.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace station {

class ToolkitImage;

// The current patient: the patient panel, its copy in CurrentStudy, storing
// patients in the database, patient IDs, and ending a study in the window.
class PatientRecords {
public:
    static inline const QString EmergencyPatientID = QStringLiteral("000-000-000");

    PatientRecords(StationContext& context, PatientDatabase& database, PatientPanel& panel, CurrentStudy& study,
                   PatientWindowHooks& window);

    // The station's clock; tests pin it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Copies the panel rows and the comment box into CurrentStudy's patient
    // (sex cut to one character, a blank when empty).
    void ReadPatientPanel();
    void ClearPatientInformation();
    // Ends the study in the window; the patient stays for the next study.
    void ClearStudy();
    // Fills the empty panel rows from the stored patient of a loaded image
    // and the image; nothing changes when the patient is not stored.
    void LoadPatientData(const ImageHeader& image);
    void LoadPatientData(const ToolkitImage& image);

    // Stores the current patient unless its ID is stored already. Leaves the
    // database connection open.
    void AddPatient2Database();
    // Stores the patient of an imported image. Without a patient ID the
    // patient is looked up by names and birth date, and otherwise gets a
    // generated ID that no stored patient has. Always true.
    bool AddPatient2Database(PatientRecord& record);

    // Fourteen digits yyyyMMddHHmmss of local time.
    static QString GeneratePatientID(const QDateTime& now);

    // The emergency command up to the start of the acquisition: a new study
    // for the placeholder patient named after the button's caption.
    void applyEmergencyPatient(const QString& buttonCaption = QStringLiteral("Emergency"));

    // Title, version, then the patient; the emergency patient's caption uses
    // ", " before the first name instead of " / ".
    static QString windowCaption(const StationIdentity& identity, const QString& patientId, const QString& lastName,
                                 const QString& firstName, bool emergency = false);

private:
    void storeIfNew(ErrorGuard& guard, const PatientRecord& patient, int storedCount);
    QString unusedGeneratedId(ErrorGuard& guard);
    void showCaption(bool emergency);

    StationContext& ctx_;
    PatientDatabase& db_;
    PatientPanel& panel_;
    CurrentStudy& study_;
    PatientWindowHooks& window_;
};

}  // namespace station
