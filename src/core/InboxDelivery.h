#pragma once

#include <QByteArray>
#include <QString>

namespace station {

// How the station itself puts a file into the inbox "scans": it is written
// under a name the watcher ignores (".partial"), flushed to the disk and
// renamed to its final name only when complete, never over a file that waits
// there, so the watcher never sees half a file. Failures are StationErrors as
// AtomicFile maps them (61 disk full, 75 access, 76 no folder, 58 the name is
// taken).
class InboxDelivery {
public:
    explicit InboxDelivery(QString scanFolder) : scanFolder_(std::move(scanFolder)) {}

    // Copies a file into the inbox as fileName. Throws StationError.
    QString deliverCopy(const QString& sourcePath, const QString& fileName) const;
    // Writes bytes into the inbox as fileName. Throws StationError.
    QString deliverBytes(const QByteArray& data, const QString& fileName) const;
    // A temporary path in the inbox for writers that produce a file
    // themselves; hand it to commit() when done.
    QString temporaryPath(const QString& fileName) const;
    QString commit(const QString& temporaryPath, const QString& fileName) const;

private:
    QString scanFolder_;
};

}  // namespace station
