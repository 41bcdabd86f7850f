/*
 * Turns a packed bitmap into a bitmap file by putting a 14-byte file header in front of it. Width,
 * height, bit count and colours used are read little-endian from the bitmap's 40-byte header.
 * Every size is computed in 64 bits and checked against the 32-bit file-size field, and only then
 * is anything written, through AtomicFile.
 */
#include "acquisition/BitmapFile.h"

#include "core/AtomicFile.h"
#include "core/StationError.h"

#include <QtEndian>
#include <cstdlib>
#include <limits>

namespace station {

qint64 BitmapFile::paletteEntries(int bitCount, quint32 coloursUsed)
{
    // Example: an 8-bit bitmap with 0 colours used has 256 entries, while a 24-bit one with 0 has
    // none.
    if (coloursUsed == 0 && (bitCount == 1 || bitCount == 4 || bitCount == 8))
        return qint64(1) << bitCount;
    return coloursUsed;
}

void BitmapFile::SaveDibAsBmp(const QByteArray& dib, const QString& path)
{
    if (path.isEmpty())
        throw StationError(StationError::InvalidCall, QStringLiteral("No file name for the scanned image"));
    if (dib.size() < 40)
        throw StationError(StationError::InvalidCall, QStringLiteral("No scanned image to write"));

    const auto* header = reinterpret_cast<const uchar*>(dib.constData());
    const qint64 width = qFromLittleEndian<qint32>(header + 4);
    // A negative height is a top-down bitmap of that many rows.
    const qint64 height = std::abs(qint64(qFromLittleEndian<qint32>(header + 8)));
    const int bitCount = qFromLittleEndian<quint16>(header + 14);
    const quint32 coloursUsed = qFromLittleEndian<quint32>(header + 32);

    // Whatever does not fit the file header's 32-bit size is the overflow;
    // the products are checked before they are formed.
    constexpr qint64 Limit = std::numeric_limits<quint32>::max();
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which gives 8 words, or 32
    // bytes.
    const qint64 rowBytes = ((qint64(bitCount) * width + 31) / 32) * 4;
    const qint64 palette = paletteEntries(bitCount, coloursUsed);
    // The checks divide the limit rather than multiply, so that rowBytes * height and palette * 4
    // are formed only when they cannot overflow.
    const bool fits = width > 0 && height > 0 && bitCount > 0 && rowBytes <= Limit / height && palette <= Limit / 4;
    // Example: 10 x 5 pixels at 24 bits give 40 + 0 + 32 * 5 = 200 bytes, and the file is 214
    // bytes.
    const qint64 imageSize = fits ? 40 + palette * 4 + rowBytes * height : 0;
    const qint64 fileSize = imageSize + 14;
    if (!fits || fileSize > Limit)
        throw StationError(StationError::Overflow, QStringLiteral("Overflow: the scanned image's header gives %1 x %2 x %3 bits")
                                                       .arg(width).arg(height).arg(bitCount));
    if (imageSize > dib.size())
        throw StationError(StationError::InvalidCall, QStringLiteral("The scanned image is shorter than its header says"));

    uchar fileHeader[14] = {'B', 'M'};
    qToLittleEndian(quint32(fileSize), fileHeader + 2);
    qToLittleEndian(quint32(0), fileHeader + 6);  // both reserved words
    // The offset assumes a 40-byte bitmap header: 14 + 40 = 54.
    qToLittleEndian(quint32(54 + palette * 4), fileHeader + 10);

    AtomicFile file(path);
    file.write(fileHeader, sizeof fileHeader);
    // Only the imageSize bytes that the header accounts for are written; any trailing bytes of dib
    // are dropped.
    file.write(dib.constData(), std::size_t(imageSize));
    file.commit();
}

}  // namespace station
