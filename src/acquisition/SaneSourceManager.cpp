/*
 * Starts and ends the scanner library around one operation and turns its status codes into station
 * errors. The constructor takes a process-wide mutex before sane_init, and the lock member is
 * released only after the destructor's sane_exit, so the library's lifetimes never overlap.
 */
#include "acquisition/SaneSourceManager.h"

#include <sane/sane.h>

namespace station {

namespace {
std::mutex& libraryState()
{
    static std::mutex state;
    return state;
}
}  // namespace

// If sane_init fails the constructor throws and the destructor never runs, so sane_exit is skipped
// and the already-held lock unlocks as the member unwinds.
SaneSourceManager::SaneSourceManager() : lock_(libraryState())
{
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD)
        throw error(status, QStringLiteral("The scanner library cannot be started"));
}

SaneSourceManager::~SaneSourceManager() { sane_exit(); }

QList<ScannerDevice> SaneSourceManager::devices() const
{
    const SANE_Device** list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD)
        throw error(status, QStringLiteral("The scanners cannot be listed"));
    QList<ScannerDevice> devices;
    // The list belongs to the library; each string is copied out, and a null field becomes an
    // empty text.
    for (int i = 0; list && list[i]; ++i) {
        const SANE_Device* d = list[i];
        auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
        devices.append({text(d->name), text(d->vendor), text(d->model), text(d->type)});
    }
    return devices;
}

StationError SaneSourceManager::error(int status, const QString& what)
{
    // Any status not named below, a good one included, maps to device I/O.
    int number = StationError::DeviceIoError;
    switch (SANE_Status(status)) {
    case SANE_STATUS_NO_MEM:
        number = StationError::OutOfMemory;
        break;
    case SANE_STATUS_ACCESS_DENIED:
        number = StationError::PermissionDenied;
        break;
    case SANE_STATUS_INVAL:
    case SANE_STATUS_UNSUPPORTED:
        number = StationError::InvalidCall;
        break;
    default:
        break;
    }
    return StationError(number, what + QStringLiteral(": ") + QString::fromUtf8(sane_strstatus(SANE_Status(status))));
}

}  // namespace station
