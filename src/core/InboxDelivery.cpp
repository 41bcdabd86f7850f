/*
 * Puts files into the scan folder so that they only ever appear there whole. deliverCopy and
 * deliverBytes stream into an AtomicFile and let commitNew publish it. temporaryPath and commit
 * serve writers that fill a file themselves; commit must get the path that temporaryPath gave
 * them. Each entry point creates the folder first.
 */
#include "core/InboxDelivery.h"

#include "core/AtomicFile.h"
#include "core/RegularFile.h"
#include "core/StationError.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <vector>

namespace station {

// For "scan.tif" the name is "scan.tif." plus the first 8 hex digits of a fresh UUID plus
// ".partial", so parallel writers of one name get distinct paths.
QString InboxDelivery::temporaryPath(const QString& fileName) const
{
    QDir().mkpath(scanFolder_);
    return QDir(scanFolder_).filePath(fileName + QLatin1Char('.')
                                      + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".partial"));
}

QString InboxDelivery::commit(const QString& temporary, const QString& fileName) const
{
    // The writer flushed the file (AtomicFile does); the rename never
    // replaces a file that waits in the inbox.
    const QString target = QDir(scanFolder_).filePath(fileName);
    if (::renameat2(AT_FDCWD, QFile::encodeName(temporary).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                    RENAME_NOREPLACE) != 0) {
        // errno is saved before QFile::remove, which may change it.
        const int error = errno;
        QFile::remove(temporary);
        AtomicFile::fail(error, QStringLiteral("deliver"), target);
    }
    // Syncing the folder makes the rename itself durable, not just the file's contents.
    AtomicFile::syncFolder(scanFolder_);
    return target;
}

QString InboxDelivery::deliverCopy(const QString& sourcePath, const QString& fileName) const
{
    const RegularFile source(sourcePath);
    QDir().mkpath(scanFolder_);
    AtomicFile target(QDir(scanFolder_).filePath(fileName));
    // Reads go by offset in 1 MiB chunks; a read of zero or less ends the copy.
    std::vector<char> buffer(std::size_t(1) << 20);
    for (qint64 offset = 0;;) {
        const qint64 n = source.read(offset, buffer.data(), qint64(buffer.size()));
        if (n <= 0)
            break;
        target.write(buffer.data(), std::size_t(n));
        offset += n;
    }
    target.commitNew();
    return target.targetPath();
}

QString InboxDelivery::deliverBytes(const QByteArray& data, const QString& fileName) const
{
    QDir().mkpath(scanFolder_);
    AtomicFile target(QDir(scanFolder_).filePath(fileName));
    target.write(data.constData(), std::size_t(data.size()));
    target.commitNew();
    return target.targetPath();
}

}  // namespace station
