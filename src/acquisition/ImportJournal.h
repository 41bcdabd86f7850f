#pragma once

#include "core/Logger.h"

#include <QString>
#include <optional>

namespace station {

class PatientDatabase;
class StationFolders;

// The import in progress, on disk: written before an image file enters the
// store and removed once the inbox file it came from is gone (or waits in
// "scans/failed"). A station stopped at any moment (a power cut, kill -9)
// tells at its next start what that import left behind, so that every
// picture ends up imported exactly once or in "scans/failed", never both,
// and no image file is left without its row.
class ImportJournal {
public:
    explicit ImportJournal(const QString& appFolder);

    struct Entry {
        QString inboxName;   // the file in "scans"
        QString storedPath;  // the image file it becomes: ImageStore + UID + ".dcm"
    };

    // Before the image file is written. Throws StationError (the import must
    // not go on without it).
    void begin(const QString& inboxName, const QString& storedPath) const;
    // Once the inbox file is removed or moved to "scans/failed".
    void end() const;
    std::optional<Entry> pending() const;

    // At start-up, before the inbox's leftovers go to "scans/failed": an image
    // whose row exists was imported, so its picture is removed from the inbox;
    // an image file without its row is removed with its thumbnail, and its
    // picture then waits in "scans/failed" like every leftover.
    void recover(PatientDatabase& database, const StationFolders& folders, const Logger& logger) const;

    const QString& path() const { return path_; }

private:
    QString path_;
};

}  // namespace station
