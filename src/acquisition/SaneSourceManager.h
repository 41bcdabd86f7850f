#pragma once

#include "acquisition/ScannerDevice.h"
#include "core/StationError.h"

#include <QList>
#include <QString>
#include <mutex>

namespace station {

// The scanner library, open for the length of one operation (a scan, a
// source selection): started when constructed, ended when destroyed. The
// library has one state per process, so one manager exists at a time; a
// second one waits until the first has gone.
class SaneSourceManager {
public:
    // Throws StationError when the library cannot be started.
    SaneSourceManager();
    ~SaneSourceManager();
    SaneSourceManager(const SaneSourceManager&) = delete;
    SaneSourceManager& operator=(const SaneSourceManager&) = delete;

    // Every scanner the library can reach, local and on the network.
    QList<ScannerDevice> devices() const;

    // The station's error for a library status: the number log readers
    // know (57 device I/O, 7 memory, 70 permission, 5 invalid call) and the
    // library's own words after what was being done.
    static StationError error(int status, const QString& what);

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace station
