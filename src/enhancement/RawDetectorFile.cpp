/*
 * Loads a headerless detector RAW file into memory and exposes it as ToolkitPixels. read checks
 * existence, file type, the size limit and the size-to-sample match before opening, picks two-byte
 * or one-byte samples from the file size, converts two-byte samples from little endian in place
 * and derives Bits Stored from the largest one. pixels then points straight into the object's
 * buffer.
 */
#include "enhancement/RawDetectorFile.h"

#include "core/StationError.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <bit>

namespace station {

RawDetectorFile RawDetectorFile::read(const QString& path, int width, int height)
{
    QFile file(path);
    if (!file.exists())
        throw StationError(StationError::FileNotFound, QStringLiteral("Input file not found: ") + path);
    // A pipe or device would block the read or never end.
    if (!QFileInfo(path).isFile())
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Input is not a regular file: ") + path);
    const qint64 samples = qint64(width) * qint64(height);
    const qint64 size = file.size();
    // Checked before anything is read: the enhancement needs several times the file's size.
    if (samples > qint64(ToolkitPixels::MaxBytes) || size > qint64(ToolkitPixels::MaxBytes))
        throw StationError(StationError::OutOfMemory,
                           QStringLiteral("Raw file %1 of %2 x %3 pixels exceeds the station's limit of %4 bytes")
                               .arg(path).arg(width).arg(height).arg(qint64(ToolkitPixels::MaxBytes)));
    // The file size alone picks the sample size: 3000 x 2000 pixels need 12,000,000 bytes for 16
    // bits or 6,000,000 for 8; any other size, or a sample count of zero or less, throws.
    if (samples <= 0 || (size != samples * 2 && size != samples))
        throw StationError(StationError::TypeMismatch,
                           QStringLiteral("Raw file %1 has %2 bytes; %3 x %4 pixels need %5 or %6")
                               .arg(path).arg(size).arg(width).arg(height).arg(samples * 2).arg(samples));
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(StationError::PathFileAccessError,
                           QStringLiteral("Input file not readable: %1 (%2)").arg(path, file.errorString()));
    RawDetectorFile raw;
    raw.width_ = width;
    raw.height_ = height;
    raw.bitsAllocated_ = size == samples * 2 ? 16 : 8;
    raw.bytes_.resize(std::size_t(size));
    if (file.read(reinterpret_cast<char*>(raw.bytes_.data()), size) != size)
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Input file not readable: ") + path);
    if (raw.bitsAllocated_ == 16) {
        auto* values = reinterpret_cast<quint16*>(raw.bytes_.data());
        quint16 largest = 0;
        for (qint64 i = 0; i < samples; ++i) {
            values[i] = qFromLittleEndian(values[i]);
            largest = std::max(largest, values[i]);
        }
        // Example: a largest sample of 4095 takes 12 bits; a largest of 200 would take 8 but is
        // raised to 9, so a two-byte image never reports 8 bits stored.
        raw.bitsStored_ = std::max(9, int(std::bit_width(unsigned(largest))));
    } else {
        raw.bitsStored_ = 8;
    }
    return raw;
}

ToolkitPixels RawDetectorFile::pixels() const
{
    ToolkitPixels p;
    // Points into bytes_ with no copy, so the pixels are only usable while this object holds its
    // buffer.
    p.data = bytes_.data();
    p.width = width_;
    p.height = height_;
    p.frames = 1;
    p.samplesPerPixel = 1;
    p.bitsAllocated = bitsAllocated_;
    p.bitsStored = bitsStored_;
    return p;
}

}  // namespace station
