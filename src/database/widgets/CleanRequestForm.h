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

    QPushButton* autoDeleteButton = nullptr;
    QPushButton* wizardButton = nullptr;
    QPushButton* exitButton = nullptr;
    QLabel* autoDeleteInfo = nullptr;
    QLabel* wizardInfo = nullptr;
    QLabel* cancelInfo = nullptr;

    void load();
    void autoDelete();
    void openWizard();
    void leave() { reject(); }

private:
    DatabaseWindowContext& ctx_;
    CleanUpDialogs& dialogs_;
};

}  // namespace station
