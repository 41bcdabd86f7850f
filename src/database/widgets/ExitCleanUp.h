#pragma once

#include "database/widgets/DatabaseWindowContext.h"

namespace station {

class CleanUpDialogs;

// The clean-up the station offers when it ends: the request dialog when
// "RequestAutoDelete" is 1, otherwise with "AutoDelete" = 1 the clean-up of
// the images older than the retention period, which closes itself.
class ExitCleanUp {
public:
    enum class Offer { None, RequestDialog, Automatic };

    ExitCleanUp(const DatabaseWindowContext& context, CleanUpDialogs& dialogs) : ctx_(context), dialogs_(dialogs) {}

    Offer offer() const;
    void run();

private:
    const DatabaseWindowContext& ctx_;
    CleanUpDialogs& dialogs_;
};

}  // namespace station
