/*
 * Scanner frames arrive through addFrame. Each is checked by checkFrame, then copied row by row
 * into rows_, top-down, at a stride of 1, 8 or 24 bits per pixel. Grey and interleaved frames
 * restart the buffer. The first single-colour frame restarts it at 24 bits, and later
 * single-colour frames of the same size each fill their channel of it. packedDib then writes the
 * header and the grey palette, with the rows flipped bottom-up.
 */
#include "acquisition/DibAssembler.h"

#include "core/StationError.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace station {

namespace {

StationError unsupported(const QString& why)
{
    return StationError(StationError::InvalidCall, QStringLiteral("The scanned picture cannot be stored: ") + why);
}

void putU16(QByteArray& out, qsizetype at, quint16 v) { qToLittleEndian(v, out.data() + at); }
void putU32(QByteArray& out, qsizetype at, quint32 v) { qToLittleEndian(v, out.data() + at); }

// One sample of a row as an 8-bit value: the upper byte of a 16-bit sample
// (the scanner's byte order is the machine's).
quint8 sample8(const char* row, int index, int depth)
{
    if (depth == 8)
        return quint8(row[index]);
    quint16 v;
    std::memcpy(&v, row + 2 * index, 2);
    // memcpy avoids an unaligned 16-bit read. Example: 0x1234 keeps 0x12.
    return quint8(v >> 8);
}

}  // namespace

void DibAssembler::checkFrame(const Frame& f)
{
    // Negative line counts pass here; addFrame refuses them.
    if (f.width <= 0 || f.width > 200000 || f.lines == 0 || f.lines > 200000)
        throw unsupported(QStringLiteral("a size of %1 x %2 pixels").arg(f.width).arg(f.lines));
    if (f.depth != 1 && f.depth != 8 && f.depth != 16)
        throw unsupported(QStringLiteral("%1 bits a sample").arg(f.depth));
    if (f.depth == 1 && f.format != Format::Grey)
        throw unsupported(QStringLiteral("colour with 1 bit a sample"));
    const int samples = f.format == Format::Rgb ? 3 : 1;
    // Example: 100 RGB pixels at 16 bits are 4800 bits, so at least 600 bytes a line.
    const qint64 needed = (qint64(f.width) * samples * f.depth + 7) / 8;
    if (f.bytesPerLine < needed)
        throw unsupported(QStringLiteral("%1 bytes a line for %2 pixels").arg(f.bytesPerLine).arg(f.width));
    const int bits = f.depth == 1 ? 1 : f.format == Format::Grey ? 8 : 24;
    // With an unknown line count the size check is skipped.
    if (f.lines > 0 && ((qint64(bits) * f.width + 31) / 32) * 4 * f.lines > MaxImageBytes)
        throw StationError(StationError::OutOfMemory, QStringLiteral("The scanned picture is larger than the station accepts"));
}

void DibAssembler::start(int width, int height, int bitsPerPixel)
{
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    rows_ = QByteArray(stride() * height, '\0');
}

void DibAssembler::addFrame(const Frame& f, const QByteArray& data)
{
    checkFrame(f);
    if (f.lines < 0 || qint64(data.size()) < qint64(f.lines) * f.bytesPerLine)
        throw StationError(StationError::DeviceIoError, QStringLiteral("The scanned picture is incomplete"));
    const bool singleColour = f.format == Format::Red || f.format == Format::Green || f.format == Format::Blue;
    const int bits = f.depth == 1 ? 1 : f.format == Format::Grey ? 8 : 24;
    // Once a single-colour frame has set 24 bits, further single-colour frames keep the buffer, so
    // its other channels survive.
    if (singleColour && bitsPerPixel_ == 24) {
        if (f.width != width_ || f.lines != height_)
            throw unsupported(QStringLiteral("colour frames of different sizes"));
    } else {
        start(f.width, f.lines, bits);
    }

    const qint64 rowBytes = stride();
    for (int y = 0; y < f.lines; ++y) {
        const char* in = data.constData() + qint64(y) * f.bytesPerLine;
        char* out = rows_.data() + qint64(y) * rowBytes;
        switch (f.format) {
        case Format::Grey:
            if (f.depth == 1) {
                // The scanner's 1 is black; in the bitmap, palette entry 0 is.
                const int bytes = (f.width + 7) / 8;
                for (int i = 0; i < bytes; ++i)
                    out[i] = char(~quint8(in[i]));
            } else {
                for (int x = 0; x < f.width; ++x)
                    out[x] = char(sample8(in, x, f.depth));
            }
            break;
        case Format::Rgb:
            for (int x = 0; x < f.width; ++x) {
                // Samples arrive as red, green, blue and are stored reversed.
                out[3 * x] = char(sample8(in, 3 * x + 2, f.depth));
                out[3 * x + 1] = char(sample8(in, 3 * x + 1, f.depth));
                out[3 * x + 2] = char(sample8(in, 3 * x, f.depth));
            }
            break;
        case Format::Red:
        case Format::Green:
        case Format::Blue: {
            // Bitmap pixels are blue, green, red.
            const int channel = f.format == Format::Red ? 2 : f.format == Format::Green ? 1 : 0;
            for (int x = 0; x < f.width; ++x)
                out[3 * x + channel] = char(sample8(in, x, f.depth));
            break;
        }
        }
    }
}

QByteArray DibAssembler::packedDib(double dotsPerInch) const
{
    if (bitsPerPixel_ == 0)
        throw StationError(StationError::DeviceIoError, QStringLiteral("The scanner delivered no picture"));
    // A 24-bit bitmap has no palette.
    const int paletteEntries = bitsPerPixel_ == 1 ? 2 : bitsPerPixel_ == 8 ? 256 : 0;
    const qint64 rowBytes = stride();
    QByteArray dib(40 + 4 * paletteEntries + rowBytes * height_, '\0');
    // Example: 300 dpi is 300 / 0.0254, about 11811.02, which rounds to 11811 pixels per metre.
    const quint32 perMetre = dotsPerInch > 0 ? quint32(std::lround(dotsPerInch / 0.0254)) : 0;
    putU32(dib, 0, 40);
    putU32(dib, 4, quint32(width_));
    putU32(dib, 8, quint32(height_));  // positive: rows from the bottom up
    putU16(dib, 12, 1);
    putU16(dib, 14, quint16(bitsPerPixel_));
    putU32(dib, 16, 0);  // uncompressed
    putU32(dib, 20, quint32(rowBytes * height_));
    putU32(dib, 24, perMetre);
    putU32(dib, 28, perMetre);
    // Grey bitmaps list no colours used, which means all 256; black and
    // white lists its two.
    putU32(dib, 32, bitsPerPixel_ == 1 ? 2 : 0);
    putU32(dib, 36, 0);
    for (int i = 0; i < paletteEntries; ++i) {
        // In 1-bit bitmaps entry 0 is black and entry 1 is white; in 8-bit ones entry i is grey i.
        // The fourth byte of each entry stays 0.
        const char grey = char(bitsPerPixel_ == 1 ? (i ? 255 : 0) : i);
        char* entry = dib.data() + 40 + 4 * i;
        entry[0] = entry[1] = entry[2] = grey;
    }
    char* pixels = dib.data() + 40 + 4 * paletteEntries;
    for (int y = 0; y < height_; ++y)
        std::memcpy(pixels + qint64(height_ - 1 - y) * rowBytes, rows_.constData() + qint64(y) * rowBytes, std::size_t(rowBytes));
    return dib;
}

}  // namespace station
