#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace station::toolkit {

// The bytes a decoder reads: a file, read piece by piece where it is needed
// (a picture is never held whole to be recognised, and a file that changes
// underneath gives short reads rather than a crash), or bytes already in
// memory. Shared, so that values DCMTK reads later can still reach them.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    // Up to length bytes from offset, fewer at the end. Throws StationError.
    virtual qint64 read(qint64 offset, void* buffer, qint64 length) const = 0;
    QByteArray read(qint64 offset, qint64 length) const;
    // What the source is called in messages.
    virtual QString name() const = 0;

    // A regular file (links are not followed). Throws StationError.
    static std::shared_ptr<const ByteSource> file(const QString& path);
    static std::shared_ptr<const ByteSource> memory(QByteArray data, QString name);
};

using ByteSourcePtr = std::shared_ptr<const ByteSource>;

}  // namespace station::toolkit
