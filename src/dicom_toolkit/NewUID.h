#pragma once

#include <QString>

namespace station {

// A new globally unique UID in the "2.25." + UUID-as-decimal form; never
// longer than 64 characters.
QString NewUID();

}  // namespace station
