#pragma once

#include "database/widgets/DatabaseWindowContext.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace station {

class CleanUpDialogs;

// Asks how to clean up when the disk runs full or the station ends: delete
// the images older than the retention period at once ("Auto delete"), choose
// a rule in the clean-up dialog ("CleanUp-Wizard"), or leave everything
// ("Exit"). Modal.
class CleanRequestForm : public QDialog {
    Q_OBJECT
public:
    CleanRequestForm(DatabaseWindowContext& context, CleanUpDialogs& dialogs, QWidget* owner = nullptr);

    QPushButton* cmdAutoDelete = nullptr;
    QPushButton* cmdWizard = nullptr;
    QPushButton* cmdExit = nullptr;
    QLabel* lblAutoDeleteInfo = nullptr;
    QLabel* lblCleanUpWizardInfo = nullptr;
    QLabel* lblCancelInfo = nullptr;

    void Form_Load();
    void cmdAutoDelete_Click();
    void cmdWizard_Click();
    void cmdExit_Click() { reject(); }

private:
    DatabaseWindowContext& ctx_;
    CleanUpDialogs& dialogs_;
};

}  // namespace station
