#pragma once

#include "worklist/widgets/WorklistForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace station::test {

// Acts in a modal window of type W once it is up and ready, the way a user
// would, then stops. Used for the windows the main window opens and waits for.
template <class W>
class ModalWindowAnswer : public QObject {
public:
    // ready: whether the window has what the user waits for; act: what the user does.
    ModalWindowAnswer(std::function<bool(W&)> ready, std::function<void(W&)> act)
        : ready_(std::move(ready)), act_(std::move(act))
    {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible() || !ready_(*window))
                return;
            poll_.stop();
            seen = true;
            act_(*window);
        });
        poll_.start(20);
    }
    bool seen = false;

private:
    std::function<bool(W&)> ready_;
    std::function<void(W&)> act_;
    QTimer poll_;
};

// Picks the entry of a patient in the worklist window once its list is
// filled, and applies it.
inline std::unique_ptr<ModalWindowAnswer<WorklistForm>> applyWorklistEntry(const QString& patientId)
{
    return std::make_unique<ModalWindowAnswer<WorklistForm>>(
        [](WorklistForm& form) { return form.model().rowCount() > 0; },
        [patientId](WorklistForm& form) {
            const QAbstractItemModel& model = form.model();
            auto* list = form.findChild<QTreeView*>(QStringLiteral("lvWorklist"));
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.data(model.index(row, WorklistEntry::PatientID)).toString() == patientId)
                    list->setCurrentIndex(model.index(row, WorklistEntry::LastName));
            }
            form.findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
        });
}

}  // namespace station::test
