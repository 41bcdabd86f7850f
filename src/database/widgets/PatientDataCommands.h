#pragma once

#include "core/DicomTagRow.h"
#include "database/widgets/DatabaseWindowContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

namespace station {

class FieldEditForm;

// The patient commands of the main window: new patient (cmdNewPatient,
// cmdTouchNewPat), edit patient (cmdEditPatient, a double-click on the
// patient list) and the emergency patient's editing before a send. Each opens
// the patient data dialog modally; the dialog's announcements come out here.
class PatientDataCommands : public QObject {
    Q_OBJECT
public:
    // mainTags: the main window's tag list; mainTabs: the tabs whose patient
    // data tab names the dialog and whose left edge places it.
    PatientDataCommands(DatabaseWindowContext& context, QList<DicomTagRow>& mainTags, QTabWidget* mainTabs,
                        QWidget* mainWindow);

    void newPatient();
    // Afterwards the viewer's labels show the patient (refreshLabels).
    void editPatient();
    // The send guard's editing of the emergency patient; the guard refreshes
    // the labels itself.
    void editEmergencyPatient();

signals:
    void patientApplied(const QString& caption);
    void patientQueryRequested(station::FieldEditForm* dialog);
    void tagsSaved();
    void refreshLabels();
    // The dialog is about to show (tests answer it).
    void dialogOpened(station::FieldEditForm* dialog);

private:
    int openDialog(int mode);

    DatabaseWindowContext& ctx_;
    QList<DicomTagRow>& mainTags_;
    QPointer<QTabWidget> mainTabs_;
    QPointer<QWidget> mainWindow_;
};

}  // namespace station
