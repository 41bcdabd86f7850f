#pragma once

#include <QString>

namespace station {

// Whether another program still has a file open for writing. The inbox takes
// a file only when its writer is done with it, however slowly it writes.
class FileWriteProbe {
public:
    enum class State { Free, OpenForWriting, Unknown };

    // Unknown when the system cannot tell (for example a file of another
    // user); the caller then relies on the file standing still.
    static State check(const QString& path);
};

}  // namespace station
