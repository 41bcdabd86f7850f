#pragma once

#include "database/widgets/CleanUpForm.h"
#include "database/widgets/DatabaseWindowContext.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace station {

// Opens the clean-up dialogs modally over the main window: the clean-up
// dialog (View menu, free-space check, exit, request dialog) and the request
// dialog. The main window calls it; tests look at the dialogs it opens.
class CleanUpDialogs : public QObject {
    Q_OBJECT
public:
    CleanUpDialogs(DatabaseWindowContext& context, QWidget* owner);

    // The day the age rule counts back from; tests pin it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    void showCleanUp(CleanUpForm::Opening opening);
    void showRequest();

signals:
    // A clean-up dialog is about to show (tests answer it; a station could log it).
    void cleanUpOpened(station::CleanUpForm* dialog);

private:
    DatabaseWindowContext& ctx_;
    QPointer<QWidget> owner_;
};

}  // namespace station
