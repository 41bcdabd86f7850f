#pragma once

#include "core/ErrorGuard.h"
#include "core/StationContext.h"
#include "database/CurrentStudy.h"
#include "database/ImageHeader.h"
#include "database/PatientDatabase.h"
#include "database/PatientPanel.h"
#include "database/PatientRecord.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

namespace station {

class ToolkitImage;

// The current patient: the patient panel, its copy in CurrentStudy, storing
// patients in the database, patient IDs and the end of a study. What the
// window shows of it (caption, comment, status bar, strip) follows the signals.
class PatientRecords : public QObject {
    Q_OBJECT
public:
    static inline const QString EmergencyPatientID = QStringLiteral("000-000-000");

    PatientRecords(StationContext& context, PatientDatabase& database, PatientPanel& panel, CurrentStudy& study,
                   QObject* parent = nullptr);

    // The station's clock; tests pin it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Copies the panel rows and the image comment into CurrentStudy's patient
    // (sex cut to one character, a blank when empty).
    void ReadPatientPanel();
    // The comment typed for the image on screen (the window's comment box).
    void setImageComment(const QString& comment) { imageComment_ = comment; }
    const QString& imageComment() const { return imageComment_; }
    void ClearPatientInformation();
    // Ends the study (studyEnded: the window empties strip and viewer); the
    // patient stays for the next study.
    void ClearStudy();
    // Fills the empty panel rows from the stored patient of a loaded image
    // and the image; nothing changes when the patient is not stored.
    void LoadPatientData(const ImageHeader& image);
    void LoadPatientData(const ToolkitImage& image);

    // Stores the current patient unless its ID is stored already. Leaves the
    // database connection open.
    void addPatientToDatabase();
    // Stores the patient of an imported image. Without a patient ID the
    // patient is looked up by names and birth date, and otherwise gets a
    // generated ID that no stored patient has. Always true.
    bool addPatientToDatabase(PatientRecord& record);

    // Fourteen digits yyyyMMddHHmmss of local time.
    static QString GeneratePatientID(const QDateTime& now);

    // The emergency command up to the start of the acquisition: a new study
    // for the placeholder patient named after the button's caption.
    void applyEmergencyPatient(const QString& buttonCaption = QStringLiteral("Emergency"));

    // Title, version, then the patient; the emergency patient's caption uses
    // ", " before the first name instead of " / ".
    static QString windowCaption(const StationIdentity& identity, const QString& patientId, const QString& lastName,
                                 const QString& firstName, bool emergency = false);

signals:
    // The window caption for the current patient.
    void captionChanged(const QString& caption);
    // The same for the secondary display's window (only when "SecDisp" is 1).
    void secondaryCaptionChanged(const QString& caption);
    // The image of the X-ray toolbar's first button ("xray": ready to expose).
    void xrayButtonImageChanged(const QString& imageKey);
    // Status bar panel 1 to 4.
    void statusTextChanged(int panel, const QString& text);
    // The image comment to show.
    void commentChanged(const QString& comment);
    // The study ended: what shows its images lets them go (the shown image
    // is saved first), and the status and comment of the study empty.
    void studyEnded();

private:
    void showComment(const QString& comment);
    void storeIfNew(ErrorGuard& guard, const PatientRecord& patient, int storedCount);
    QString unusedGeneratedId(ErrorGuard& guard);
    void showCaption(bool emergency);

    StationContext& ctx_;
    PatientDatabase& db_;
    PatientPanel& panel_;
    CurrentStudy& study_;
    QString imageComment_;
};

}  // namespace station
