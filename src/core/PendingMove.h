#pragma once

#include <QString>

namespace station {

// A saved image waiting to replace its file in the image store.
struct PendingMove {
    QString source;
    QString target;

    bool isEmpty() const { return source.isEmpty() || target.isEmpty(); }
};

}  // namespace station
