#pragma once

#include "database/widgets/DatabaseWindowContext.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace station {

class CleanUpDialogs;

// The start-up check of the station's drive: below 100,000,000 free bytes the
// station warns (message 57) and offers the clean-up. With
// "RequestAutoDelete" = 1 the warning comes first and then the request
// dialog; otherwise the clean-up runs at once (the age rule) and the warning
// follows only when space is still short.
class FreeSpaceCheck {
public:
    static constexpr qint64 Limit = 100000000;

    FreeSpaceCheck(DatabaseWindowContext& context, CleanUpDialogs& dialogs, QWidget* owner);

    // Bytes available to the user on the station's drive; tests replace it.
    std::function<qint64()> freeSpace;
    void run();

private:
    void warn();

    DatabaseWindowContext& ctx_;
    CleanUpDialogs& dialogs_;
    QPointer<QWidget> owner_;
};

}  // namespace station
