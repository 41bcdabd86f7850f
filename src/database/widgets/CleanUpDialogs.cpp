/*
 * Creates each dialog on the stack, loads it and runs it modally; the request dialog gets this
 * object, so its buttons can open the clean-up dialog.
 */
#include "database/widgets/CleanUpDialogs.h"

#include "database/widgets/CleanRequestForm.h"

namespace station {

CleanUpDialogs::CleanUpDialogs(DatabaseWindowContext& context, QWidget* owner)
    : QObject(owner), ctx_(context), owner_(owner)
{
}

void CleanUpDialogs::showCleanUp(CleanUpForm::Opening opening)
{
    CleanUpForm dialog(ctx_, opening, owner_);
    dialog.today = today;
    dialog.load();
    // Sent before exec, so receivers see the loaded dialog before its modal loop.
    emit cleanUpOpened(&dialog);
    dialog.exec();
}

void CleanUpDialogs::showRequest()
{
    CleanRequestForm dialog(ctx_, *this, owner_);
    dialog.load();
    dialog.exec();
}

}  // namespace station
