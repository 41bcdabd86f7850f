#pragma once

#include <QtGlobal>

namespace station {

// One attribute address (group, element), as ToolkitImage enumerates them.
struct ToolkitTag {
    quint16 group = 0;
    quint16 element = 0;

    friend bool operator==(const ToolkitTag&, const ToolkitTag&) = default;
};

}  // namespace station
