#pragma once

#include <QString>

namespace station {

// Whether another program still has a file open for writing. The inbox takes
// a file only when its writer is done with it, however slowly it writes.
class FileWriteProbe {
public:
    enum class State { Free, OpenForWriting, Unknown };

    // Unknown when the system cannot tell (a file of another user without
    // the right to lease it, a network file system); the caller then relies
    // on the file standing still for longer. A writer that opens the file
    // during the check never harms the caller (the lease-break signal is
    // caught).
    static State check(const QString& path);
};

}  // namespace station
