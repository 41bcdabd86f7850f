#pragma once

#include "acquisition/InboxImporter.h"
#include "core/FolderListing.h"
#include "core/StationContext.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

namespace station {

// The single consumer of the inbox folder "scans": once a second it takes
// every finished file, converts pictures into DICOM images of the current
// study, imports DICOM files and removes what it handled. A file is finished
// when a later tick than the one that first saw it finds its size and
// modification time unchanged, so a writer is never read half-way.
class ScanFolderWatcher {
public:
    enum class FileClass { Marker, Picture, Dicom, Other };

    ScanFolderWatcher(StationContext& context, InboxImporter& importer);

    // One tick of Timer1; the caller's timer is stopped before and started
    // after it (see setTimerControl).
    void Timer1_Timer();

    // Where the system cannot tell whether a writer still holds a file open
    // (no file lease), the file must stand still this many ticks instead of one.
    static constexpr int UnleasableTicks = 5;

    static FileClass classify(const QString& fileName);
    static QString extensionOf(const QString& fileName);

    // Hooks into the window: the status bar panel, the event pump between
    // files, stopping and starting the timer, and cached message texts.
    std::function<void(const QString&)> setStatusText;
    std::function<void()> processEvents;
    std::function<void(bool enabled)> setTimerEnabled;
    std::function<QString(int)> messageText;

    // Files seen but not yet handled (for tests and diagnostics).
    int pendingCount() const { return int(seen_.size()); }

private:
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        int unchangedTicks = 0;
    };

    void handleEntry(const FolderListing::Entry& listed);
    void moveToFailed(const QString& path, const QString& name);
    // Ticks since the file last changed (0: new or changed at this tick).
    int unchangedTicks(const QString& name, qint64 size, const QDateTime& modified);
    bool writerDone(const QString& name, const QString& path, int unchanged);
    void finish(const QString& path, const QString& what);
    void status(const QString& text);
    void pump();

    StationContext& ctx_;
    InboxImporter& importer_;
    QHash<QString, Seen> seen_;
    bool leaseFallbackLogged_ = false;
};

}  // namespace station
