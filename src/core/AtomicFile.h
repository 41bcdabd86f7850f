#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace station {

// A file that appears under its name only when completely written: the bytes
// go to a ".partial" name in the target's folder (which the scan-folder
// watcher ignores), are flushed to the disk and then renamed to the target,
// and the folder is flushed so that the new name survives a power cut too.
// A failure (disk full, access denied) removes the partial file and throws
// StationError: 61 when the disk is full, 75 on access errors, 76 when the
// folder does not exist, 58 when commitNew() finds the target taken.
class AtomicFile {
public:
    explicit AtomicFile(const QString& targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, std::size_t size);
    // Replaces an existing target.
    void commit();
    // Never replaces: a target that exists meanwhile is an error (58).
    void commitNew();

    const QString& targetPath() const { return target_; }

    static void writeWhole(const QString& targetPath, const QByteArray& bytes);
    // Copies a regular file (a link is refused, never followed) to target,
    // replacing it.
    static void copyFile(const QString& sourcePath, const QString& targetPath);
    // The StationError an errno value means for an operation on path.
    [[noreturn]] static void fail(int error, const QString& action, const QString& path);
    // Flushes a folder's entries (names just created, renamed or removed).
    static void syncFolder(const QString& folder);

private:
    void finish(bool replace);

    QString target_;
    QString partial_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace station
