#pragma once

#include "core/PendingMove.h"

#include <QStringList>
#include <functional>

namespace station {

// What the image records ask of the window: the image files of the strip's
// thumbnails in index order (empty when the strip shows none), whose rows
// the assignment of a patient updates.
struct PatientWindowHooks {
    std::function<QStringList()> stripImagePaths;
};

}  // namespace station
