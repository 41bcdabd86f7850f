#pragma once

#include <QByteArray>
#include <QString>

namespace station {

// A regular file opened for reading. Whatever sits at the path is looked at
// itself: a link is refused and never followed, and a FIFO, socket or device
// is refused without blocking, so a file from outside can neither lead a
// reader elsewhere nor stall it. Reads are positioned (pread), so a file that
// shrinks meanwhile gives short reads, never a signal. Throws StationError.
class RegularFile {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    const QString& path() const { return path_; }
    qint64 size() const { return size_; }
    int descriptor() const { return fd_; }

    // Up to length bytes from offset; fewer at the end of the file.
    qint64 read(qint64 offset, void* buffer, qint64 length) const;
    QByteArray read(qint64 offset, qint64 length) const;

private:
    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;
};

}  // namespace station
