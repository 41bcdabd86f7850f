/*
 * Writes a file under a random .partial name next to the target and renames it onto the target
 * only after the data is flushed, so readers see either the old file or the whole new one. The
 * constructor creates the partial file, write() appends to it, and commit() or commitNew()
 * flushes, closes and renames it; destruction without a commit removes the partial file. Every
 * system error becomes a StationError through fail().
 */
#include "core/AtomicFile.h"

#include "core/RegularFile.h"
#include "core/StationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace station {

void AtomicFile::fail(int error, const QString& action, const QString& path)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    // Space and quota errors map to DiskFull, a missing path to PathNotFound, a taken name to
    // FileAlreadyExists, and anything else, such as EISDIR or EACCES, to the general access error.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        throw StationError(StationError::DiskFull, QStringLiteral("Disk full: cannot %1 %2 (%3)").arg(action, path, reason));
    case ENOENT:
        throw StationError(StationError::PathNotFound, QStringLiteral("Path not found: cannot %1 %2 (%3)").arg(action, path, reason));
    case EEXIST:
        throw StationError(StationError::FileAlreadyExists,
                           QStringLiteral("File already exists: cannot %1 %2 (%3)").arg(action, path, reason));
    default:
        throw StationError(StationError::PathFileAccessError,
                           QStringLiteral("Path/File access error: cannot %1 %2 (%3)").arg(action, path, reason));
    }
}

void AtomicFile::syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Folder flushing is best effort: a folder that cannot be opened or a refused fsync is not
    // reported.
    if (fd < 0)
        return;
    ::fsync(fd);  // some file systems refuse this on folders; the file itself is flushed already
    ::close(fd);
}

AtomicFile::AtomicFile(const QString& targetPath) : target_(QDir::cleanPath(targetPath))
{
    const QFileInfo info(target_);
    if (info.isDir())
        fail(EISDIR, QStringLiteral("write"), target_);
    // A random hexadecimal suffix keeps concurrent writers of one target apart; O_EXCL makes a
    // name clash fail with EEXIST, which is retried, so up to ten names are tried before the clash
    // is reported.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        partial_ = info.absolutePath() + QLatin1Char('/') + info.fileName() + QLatin1Char('.')
                   + QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".partial");
        fd_ = ::open(QFile::encodeName(partial_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0 && (errno != EEXIST || attempt > 8))
            fail(errno, QStringLiteral("write"), target_);
    }
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(QFile::encodeName(partial_).constData());
}

void AtomicFile::write(const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    // A short write only advances the pointer and the loop writes the rest; an interrupted call
    // (EINTR) is simply repeated.
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, QStringLiteral("write"), target_);
        }
        p += n;
        size -= std::size_t(n);
    }
}

void AtomicFile::commit() { finish(true); }

void AtomicFile::commitNew() { finish(false); }

void AtomicFile::finish(bool replace)
{
    // Flushed before the rename: after a power cut the name shows either the
    // old file or the complete new one, never an empty one.
    if (::fsync(fd_) != 0 && errno != EINVAL)
        fail(errno, QStringLiteral("write"), target_);
    const int fd = fd_;
    // fd_ is cleared before close so that the destructor never closes this descriptor a second
    // time, even when close fails.
    fd_ = -1;
    if (::close(fd) != 0)
        fail(errno, QStringLiteral("write"), target_);
    const QByteArray from = QFile::encodeName(partial_);
    const QByteArray to = QFile::encodeName(target_);
    // RENAME_NOREPLACE makes the rename fail with EEXIST when the target appeared meanwhile, which
    // fail() reports as FileAlreadyExists.
    const int renamed = replace ? ::rename(from.constData(), to.constData())
                                : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (renamed != 0)
        fail(errno, QStringLiteral("write"), target_);
    committed_ = true;
    syncFolder(QFileInfo(target_).absolutePath());
}

void AtomicFile::writeWhole(const QString& targetPath, const QByteArray& bytes)
{
    AtomicFile file(targetPath);
    file.write(bytes.constData(), std::size_t(bytes.size()));
    file.commit();
}

void AtomicFile::copyFile(const QString& sourcePath, const QString& targetPath)
{
    const RegularFile source(sourcePath);
    AtomicFile target(targetPath);
    // Copies in 1 MiB chunks; a read of zero or fewer bytes ends the loop, and only then is the
    // target committed.
    std::vector<char> buffer(std::size_t(1) << 20);
    for (qint64 offset = 0;;) {
        const qint64 n = source.read(offset, buffer.data(), qint64(buffer.size()));
        if (n <= 0)
            break;
        target.write(buffer.data(), std::size_t(n));
        offset += n;
    }
    target.commit();
}

}  // namespace station
