#pragma once

#include <QByteArray>
#include <QString>

namespace station {

// How the station itself puts a file into the inbox "scans": it is written
// under a name the watcher ignores (".partial") and renamed to its final name
// only when complete, so the watcher never sees half a file.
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
