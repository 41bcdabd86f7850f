/*
 * Wraps one read-only descriptor. The constructor opens without following links or blocking,
 * checks with fstat that the target is a regular file and records its size. Both read overloads
 * pread from that descriptor until the destructor closes it.
 */
#include "core/RegularFile.h"

#include "core/AtomicFile.h"
#include "core/StationError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace station {

RegularFile::RegularFile(const QString& path) : path_(path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link.
        if (errno == ELOOP)
            throw StationError(StationError::PathFileAccessError,
                               QStringLiteral("Path/File access error: %1 is a link, which is not followed").arg(path));
        if (errno == ENOENT)
            throw StationError(StationError::FileNotFound, QStringLiteral("File not found: ") + path);
        AtomicFile::fail(errno, QStringLiteral("read"), path);
    }
    struct stat info {};
    // The descriptor is closed before throwing, because a constructor that throws runs no
    // destructor.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw StationError(StationError::PathFileAccessError,
                           QStringLiteral("Path/File access error: %1 is not a regular file").arg(path));
    }
    size_ = qint64(info.st_size);
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

qint64 RegularFile::read(qint64 offset, void* buffer, qint64 length) const
{
    char* out = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, out + done, std::size_t(length - done), off_t(offset + done));
        if (n < 0) {
            // An interrupted pread is simply retried at the same position.
            if (errno == EINTR)
                continue;
            AtomicFile::fail(errno, QStringLiteral("read"), path_);
        }
        // Zero bytes means end of file, so a file that shrank returns fewer than length bytes.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

QByteArray RegularFile::read(qint64 offset, qint64 length) const
{
    // Length is clamped to what lies past offset. With size 100, offset 90 and length 50 this
    // gives 10 bytes; offset 120 gives 0. The buffer is then truncated to what pread actually
    // delivered.
    QByteArray bytes(qsizetype(std::max<qint64>(0, std::min(length, size_ - offset))), Qt::Uninitialized);
    bytes.truncate(qsizetype(read(offset, bytes.data(), bytes.size())));
    return bytes;
}

}  // namespace station
