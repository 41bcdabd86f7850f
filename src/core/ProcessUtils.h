#pragma once

#include <QString>

namespace station {

// Process look-ups over /proc. Only process ids are handed out: the station
// uses them to see whether a helper program it started is still alive.
class ProcessUtils {
public:
    // Id of the first running process whose lower-cased executable path
    // contains the lower-cased text; 0 when none matches.
    static qint64 FindProcessByPath(const QString& path);
    // True while the process exists and has not exited (a zombie has exited).
    static bool IsProcessRunning(qint64 pid);
    // True while the process runs and its executable path contains the text
    // (lower case compared): an id remembered long ago may name another
    // program by now, and that one must never be ended in its place.
    static bool RunsProgram(qint64 pid, const QString& path);
    // Ends a process; used to stop the local worklist import program. The
    // process is asked to stop and killed when it is still there after
    // graceMs. True once it has ended; false for an id that names no process.
    // The calling thread's events go on while it waits (ProcessTerminator
    // does the same without waiting).
    static bool TerminateProcess(qint64 pid, int graceMs = 2000);
};

}  // namespace station
