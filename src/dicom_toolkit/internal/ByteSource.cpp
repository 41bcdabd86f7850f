/*
 * Implements ByteSource for files and for memory behind the two factory functions. FileSource
 * passes reads to RegularFile and MemorySource copies from the QByteArray it owns; the shared
 * non-virtual read sizes a QByteArray from what should remain and trims it to what the virtual
 * read actually returned.
 */
#include "dicom_toolkit/internal/ByteSource.h"

#include "core/RegularFile.h"

#include <algorithm>
#include <cstring>

namespace station::toolkit {

namespace {

class FileSource : public ByteSource {
public:
    explicit FileSource(const QString& path) : file_(path) {}
    qint64 size() const override { return file_.size(); }
    qint64 read(qint64 offset, void* buffer, qint64 length) const override
    {
        // A negative offset or non-positive length returns 0 without touching the file.
        return offset < 0 || length <= 0 ? 0 : file_.read(offset, buffer, length);
    }
    QString name() const override { return file_.path(); }

private:
    RegularFile file_;
};

class MemorySource : public ByteSource {
public:
    MemorySource(QByteArray data, QString name) : data_(std::move(data)), name_(std::move(name)) {}
    qint64 size() const override { return data_.size(); }
    qint64 read(qint64 offset, void* buffer, qint64 length) const override
    {
        if (offset < 0 || length <= 0 || offset >= data_.size())
            return 0;
        // The copy stops at the end of the data.
        const qint64 n = std::min(length, data_.size() - offset);
        std::memcpy(buffer, data_.constData() + offset, std::size_t(n));
        return n;
    }
    QString name() const override { return name_; }

private:
    QByteArray data_;
    QString name_;
};

}  // namespace

QByteArray ByteSource::read(qint64 offset, qint64 length) const
{
    // Example: size 100, offset 90, length 20 allocates 10 bytes; an offset at or past the end
    // allocates none.
    const qint64 available = std::max<qint64>(0, std::min(length, size() - offset));
    QByteArray bytes(qsizetype(available), Qt::Uninitialized);
    // A file that shrank since size() was taken gives a shorter array instead of uninitialised
    // bytes.
    bytes.truncate(qsizetype(read(offset, bytes.data(), available)));
    return bytes;
}

std::shared_ptr<const ByteSource> ByteSource::file(const QString& path)
{
    return std::make_shared<FileSource>(path);
}

std::shared_ptr<const ByteSource> ByteSource::memory(QByteArray data, QString name)
{
    return std::make_shared<MemorySource>(std::move(data), std::move(name));
}

}  // namespace station::toolkit
