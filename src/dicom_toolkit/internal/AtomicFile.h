#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace station::toolkit {

// A file that appears under its name only when completely written: the bytes
// go to a ".partial" name in the target's folder (which the scan-folder
// watcher ignores), are flushed to the disk and then renamed over the target.
// A failure (disk full, access denied) removes the partial file and throws
// StationError: 61 when the disk is full, 75 on access errors, 76 when the
// folder does not exist.
class AtomicFile {
public:
    explicit AtomicFile(const QString& targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, std::size_t size);
    void commit();

    const QString& targetPath() const { return target_; }

    static void writeWhole(const QString& targetPath, const QByteArray& bytes);
    // The StationError an errno value means for an operation on path.
    [[noreturn]] static void fail(int error, const QString& action, const QString& path);

private:
    QString target_;
    QString partial_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace station::toolkit
