#pragma once

#include "worklist/WorklistEntry.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

namespace station {

struct CurrentStudy;
class ImageRecords;
class Logger;
class PatientDatabase;
class PatientPanel;
class PatientRecords;
struct StationIdentity;

// Turns the chosen worklist entry into the current patient and study. In
// two steps, because the user decides in between: storedStudyFor() finds a
// study already stored under the entry's accession number, the window asks
// whether new images join it (message 63), and apply() carries the answer.
class WorklistApply : public QObject {
    Q_OBJECT
public:
    // Assignment gives the images taken for the emergency placeholder their
    // real patient: the study and its images stay and move to that patient.
    enum class Mode { NewPatient, Assignment };
    enum class StudyChoice {
        None,        // no stored study: the study fields stay as the mode leaves them
        JoinStored,  // new images join the stored study
        StartNew,    // a new study although one is stored
    };

    WorklistApply(PatientRecords& patients, ImageRecords& images, PatientPanel& panel, CurrentStudy& study,
                  PatientDatabase& database, const Logger& logger, const StationIdentity& identity,
                  QObject* parent = nullptr);

    // The station's clock; tests pin it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The study stored under an accession number; "" for none or an empty number.
    QString storedStudyFor(const QString& accessionNumber);

    // Every step goes on after a failure (logged under "WorklistForm cmdApply").
    void apply(const WorklistEntry& entry, Mode mode, StudyChoice choice, const QString& storedStudyUid = QString());

signals:
    // The new patient is current: the main window takes this caption and
    // shows the X-ray button ready ("xray").
    void patientApplied(const QString& caption);

private:
    PatientRecords& patients_;
    ImageRecords& images_;
    PatientPanel& panel_;
    CurrentStudy& study_;
    PatientDatabase& db_;
    const Logger& logger_;
    const StationIdentity& identity_;
};

}  // namespace station
