/*
 * Chooses the clean-up offered when the station ends from two settings, then opens it through
 * CleanUpDialogs.
 */
#include "database/widgets/ExitCleanUp.h"

#include "core/Settings.h"
#include "database/widgets/CleanUpDialogs.h"

namespace station {

ExitCleanUp::Offer ExitCleanUp::offer() const
{
    // Checked first, so when both settings are 1 the request dialog is offered, not the automatic
    // clean-up.
    if (ctx_.settings.RequestAutoDelete == 1)
        return Offer::RequestDialog;
    if (ctx_.settings.AutoDelete == 1)
        return Offer::Automatic;
    return Offer::None;
}

void ExitCleanUp::run()
{
    switch (offer()) {
    case Offer::RequestDialog:
        dialogs_.showRequest();
        break;
    case Offer::Automatic:
        dialogs_.showCleanUp(CleanUpForm::Opening::Automatic);
        break;
    case Offer::None:
        break;
    }
}

}  // namespace station
