#pragma once

#include <QString>

namespace station {

// The rules of a clean-up, in the order the clean-up dialog offers them.
enum class CleanupRule {
    OlderThanRetention,  // study date and time not later than the cut-off's midnight
    Archived,
    NotArchived,
    All,
};

// One image a clean-up rule selects, and where the next selection goes on:
// a clean-up deletes the oldest study first under the age rule, otherwise in
// the order the images were registered.
struct CleanupCandidate {
    qint64 row = 0;
    QString studyDate;  // as stored, the position under the age rule
    QString instanceUid;
};

}  // namespace station
