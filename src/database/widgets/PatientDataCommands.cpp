/*
 * Opens the patient data dialog modally in the mode each command asks for. It re-emits the
 * dialog's signals as its own, so listeners connect once here rather than to every dialog.
 */
#include "database/widgets/PatientDataCommands.h"

#include "database/widgets/FieldEditForm.h"

namespace station {

PatientDataCommands::PatientDataCommands(DatabaseWindowContext& context, QList<DicomTagRow>& mainTags,
                                         QTabWidget* mainTabs, QWidget* mainWindow)
    : QObject(mainWindow), ctx_(context), mainTags_(mainTags), mainTabs_(mainTabs), mainWindow_(mainWindow)
{
}

int PatientDataCommands::openDialog(int mode)
{
    // The dialog is placed from the tab widget's left edge in screen coordinates; without tabs, it
    // gets 0.
    const int tabsLeft = mainTabs_ ? mainTabs_->mapToGlobal(QPoint(0, 0)).x() : 0;
    FieldEditForm dialog(ctx_, static_cast<FieldEditForm::Mode>(mode), mainTags_, tabsLeft, mainWindow_);
    connect(&dialog, &FieldEditForm::patientApplied, this, &PatientDataCommands::patientApplied);
    connect(&dialog, &FieldEditForm::patientQueryRequested, this, &PatientDataCommands::patientQueryRequested);
    connect(&dialog, &FieldEditForm::tagsSaved, this, &PatientDataCommands::tagsSaved);
    // The third tab's text goes to load(); with fewer than three tabs, load() gets an empty
    // string.
    dialog.load(mainTabs_ && mainTabs_->count() > 2 ? mainTabs_->tabText(2) : QString());
    // Emitted after load() and before exec(), so a listener sees a filled dialog it can answer.
    emit dialogOpened(&dialog);
    return dialog.exec();
}

void PatientDataCommands::newPatient()
{
    openDialog(int(FieldEditForm::Mode::NewPatient));
}

void PatientDataCommands::editPatient()
{
    openDialog(int(FieldEditForm::Mode::EditPatient));
    // The labels refresh after the dialog closes, whatever its result.
    emit refreshLabels();
}

void PatientDataCommands::editEmergencyPatient()
{
    openDialog(int(FieldEditForm::Mode::EditPatient));
}

}  // namespace station
