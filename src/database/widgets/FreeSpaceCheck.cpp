/*
 * Checks the free bytes on the application folder's volume against Limit; when short, it warns and
 * offers the request dialog, or runs the automatic clean-up and warns only if still short.
 */
#include "database/widgets/FreeSpaceCheck.h"

#include "core/MessageCache.h"
#include "core/Settings.h"
#include "core/StationIdentity.h"
#include "database/widgets/CleanUpDialogs.h"

#include <QMessageBox>
#include <QStorageInfo>

namespace station {

FreeSpaceCheck::FreeSpaceCheck(DatabaseWindowContext& context, CleanUpDialogs& dialogs, QWidget* owner)
    : ctx_(context), dialogs_(dialogs), owner_(owner)
{
    freeSpace = [folder = context.appFolder] { return QStorageInfo(folder).bytesAvailable(); };
}

void FreeSpaceCheck::run()
{
    if (freeSpace() >= Limit)
        return;
    if (ctx_.settings.RequestAutoDelete == 1) {
        warn();
        dialogs_.showRequest();
        return;
    }
    dialogs_.showCleanUp(CleanUpForm::Opening::Automatic);
    // freeSpace is read again after the clean-up dialog, so message 57 appears only when space is
    // still below Limit.
    if (freeSpace() < Limit)
        warn();
}

void FreeSpaceCheck::warn()
{
    QMessageBox::warning(owner_, ctx_.identity.ApplicationTitle, ctx_.messages.text(57));
}

}  // namespace station
