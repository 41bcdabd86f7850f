/*
 * Decodes Windows and OS/2 BMP files into pictures of 8-bit samples, one grey sample a pixel or
 * three RGB samples. decodeBmp takes the headers, masks and palette from a single read of the
 * file's first bytes, validates them, then either expands RLE4/RLE8 data through ByteReader and
 * decodeRunLengths into palette indexes or reads uncompressed rows one stride at a time. Output
 * rows always run top first whatever the stored order, and the header's pixels per metre become
 * the spacing when both axes give a positive value.
 */
#include "dicom_toolkit/internal/PictureDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace station::toolkit {

namespace {

const QString What = QStringLiteral("BMP picture");

// Little-endian 32-bit value at offset at; the caller keeps at + 4 within d.
quint32 u32(const QByteArray& d, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 u16(const QByteArray& d, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// Position of the lowest set bit and the width of a channel mask.
void maskShape(quint32 mask, int& shift, int& bits)
{
    // Example: the 16-bit green mask 0x03E0 gives shift 5 and bits 5; a zero mask gives 0 and 0,
    // which the channel scaling treats as an absent channel.
    shift = 0;
    bits = 0;
    if (mask == 0)
        return;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++bits;
    }
}

// Bytes of the pixel data one by one, read from the source in blocks.
class ByteReader {
public:
    // offset is where the pixel data starts in the source.
    ByteReader(const ByteSource& source, qint64 offset) : source_(source), position_(offset) {}
    // -1 at the end of the file.
    int next()
    {
        // A used-up block is replaced by the next 64 KiB; an empty read marks the end of the
        // source.
        if (at_ == block_.size()) {
            block_ = source_.read(position_, 65536);
            position_ += block_.size();
            at_ = 0;
            if (block_.isEmpty())
                return -1;
        }
        return static_cast<unsigned char>(block_[at_++]);
    }

private:
    const ByteSource& source_;
    qint64 position_;
    QByteArray block_;
    qsizetype at_ = 0;
};

// Run-length encoded 8-bit (RLE8) or 4-bit (RLE4) pixels into palette
// indexes, one byte a pixel, rows from the bottom up as stored. Pixels a
// delta jumps over keep index 0.
std::vector<std::uint8_t> decodeRunLengths(ByteReader& in, qint64 width, qint64 height, int bits)
{
    // One zero-filled index a pixel; put drops pixels beyond the row or past the last row but
    // still advances x, so an overlong run cannot write outside the buffer.
    std::vector<std::uint8_t> indexes(std::size_t(width * height), 0);
    qint64 x = 0, y = 0;
    auto put = [&](int index) {
        if (x < width && y < height)
            indexes[std::size_t(y * width + x)] = std::uint8_t(index);
        ++x;
    };
    auto take = [&] {
        const int b = in.next();
        if (b < 0)
            picture::fail(What, QStringLiteral("the run-length data ends early"));
        return b;
    };
    while (y < height) {
        const int count = take();
        const int value = take();
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
            continue;
        }
        // A zero count starts an escape whose kind is the second byte.
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            // A delta moves right by the first byte and up (towards later stored rows) by the
            // second.
            x += take();
            y += take();
        } else {  // a literal run of `value` pixels, padded to a whole word
            // Example: an RLE4 literal of 5 pixels takes 3 bytes, and 3 is odd, so one padding
            // byte follows.
            const int bytes = bits == 8 ? value : (value + 1) / 2;
            for (int i = 0; i < bytes; ++i) {
                const int b = take();
                if (bits == 8) {
                    put(b);
                } else {
                    put(b >> 4);
                    // The last byte of an odd-length RLE4 literal holds only one pixel, in its
                    // high nibble.
                    if (2 * i + 1 < value)
                        put(b & 0x0F);
                }
            }
            if (bytes % 2 != 0)
                take();
        }
    }
    return indexes;
}

}  // namespace

Picture decodeBmp(const ByteSource& source, qint64 maxPixels)
{
    // The headers, masks and palette; the pixels are read where they are needed.
    const qint64 size = source.size();
    // Enough for the file header, the largest info header, four mask words and a full 256-entry
    // palette; a smaller file returns fewer bytes, which the checks below catch.
    const QByteArray data = source.read(0, 14 + 124 + 16 + 256 * 4);
    // 26 bytes cover the fields of the 12-byte OS/2 header, the smallest accepted.
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        picture::fail(What, QStringLiteral("not a BMP file"));
    const quint32 pixelOffset = u32(data, 10);
    const quint32 headerSize = u32(data, 14);
    // The header sizes Windows and OS/2 define; masks sit inside those from 52 bytes on.
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64
        && headerSize != 108 && headerSize != 124)
        picture::fail(What, QStringLiteral("unknown header size %1").arg(headerSize));
    if (qsizetype(14 + headerSize) > data.size())
        picture::fail(What, QStringLiteral("the header is truncated"));

    qint64 width, height;
    int bits;
    quint32 compression = 0, colours = 0, xPerMetre = 0, yPerMetre = 0;
    int paletteEntryBytes = 4;
    // The OS/2 core header has 16-bit dimensions and 3-byte palette entries; its height is read
    // signed so a negative one still marks top-down rows.
    if (headerSize == 12) {
        width = u16(data, 18);
        height = qint16(u16(data, 20));
        bits = u16(data, 24);
        paletteEntryBytes = 3;
    } else {
        // Width and height are signed; a negative height means rows are stored top first.
        width = qint32(u32(data, 18));
        height = qint32(u32(data, 22));
        bits = u16(data, 28);
        compression = u32(data, 30);
        xPerMetre = u32(data, 38);
        yPerMetre = u32(data, 42);
        colours = u32(data, 46);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;

    // Channel masks: BI_BITFIELDS puts them after a 40-byte header, later
    // headers carry them inside.
    quint32 masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    qsizetype paletteAt = 14 + headerSize;
    // Method 3 carries three masks; method 6 adds an alpha mask, which takes 4 more bytes after a
    // 40-byte header and is otherwise ignored. Inside a larger header the masks start at byte 54,
    // right after the first 40 header bytes.
    if (compression == 3 || compression == 6) {
        if (headerSize == 40) {
            if (paletteAt + (compression == 6 ? 16 : 12) > data.size())
                picture::fail(What, QStringLiteral("the colour masks are truncated"));
            for (int i = 0; i < 3; ++i)
                masks[i] = u32(data, paletteAt + 4 * i);
            paletteAt += compression == 6 ? 16 : 12;
        } else if (headerSize >= 52) {
            for (int i = 0; i < 3; ++i)
                masks[i] = u32(data, 54 + 4 * i);
        } else {
            picture::fail(What, QStringLiteral("colour masks without room for them"));
        }
    } else if (compression == 1 || compression == 2) {
        // RLE8 needs 8 bits a pixel and RLE4 needs 4; run-length data is accepted only bottom-up.
        if (bits != (compression == 1 ? 8 : 4) || topDown)
            picture::fail(What, QStringLiteral("run-length compression with %1 bits a pixel%2")
                                    .arg(bits).arg(topDown ? QStringLiteral(" from the top down") : QString()));
    } else if (compression != 0) {
        picture::fail(What, QStringLiteral("compressed bitmaps (method %1) are not supported").arg(compression));
    }
    const bool runLengths = compression == 1 || compression == 2;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        picture::fail(What, QStringLiteral("%1 bits a pixel are not supported").arg(bits));
    // Uncompressed 16-bit pixels are 5-5-5 with the top bit unused.
    if (bits == 16 && compression == 0)
        masks[0] = 0x7C00u, masks[1] = 0x03E0u, masks[2] = 0x001Fu;

    picture::checkSize(width, height, 3, 1, size, maxPixels);
    // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    const qint64 stride = ((width * bits + 31) / 32) * 4;
    // Uncompressed rows must all lie within the file; run-length data only needs to start inside
    // it, and its end is found while decoding.
    if (!runLengths && qint64(pixelOffset) + stride * height > size)
        picture::fail(What, QStringLiteral("the pixel data is truncated"));
    if (runLengths && qint64(pixelOffset) >= size)
        picture::fail(What, QStringLiteral("the pixel data is missing"));

    // Palette: grey when every entry is, so that 8-bit grey scans stay one sample.
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    bool greyPalette = true;
    if (bits <= 8) {
        // A colour count of 0 or one larger than the bit depth allows means a full palette: 256
        // entries at 8 bits.
        const quint32 entries = colours == 0 || colours > (1u << bits) ? (1u << bits) : colours;
        if (paletteAt + qsizetype(entries) * paletteEntryBytes > data.size())
            picture::fail(What, QStringLiteral("the palette is truncated"));
        for (quint32 i = 0; i < entries; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + paletteAt + i * paletteEntryBytes);
            // Entries are stored blue, green, red and are kept as RGB.
            palette[i] = {p[2], p[1], p[0]};
            greyPalette = greyPalette && p[0] == p[1] && p[1] == p[2];
        }
    }

    Picture result;
    // Palette pictures with all-grey entries become one sample; 16, 24 and 32-bit pixels always
    // give three.
    const int samples = bits <= 8 && greyPalette ? 1 : 3;
    result.pixels = PixelStore(int(width), int(height), 1, samples, 8);
    int shift[3], depth[3];
    for (int c = 0; c < 3; ++c)
        maskShape(masks[c], shift[c], depth[c]);
    if (runLengths) {
        ByteReader in(source, pixelOffset);
        const std::vector<std::uint8_t> indexes = decodeRunLengths(in, width, height, bits);
        for (qint64 y = 0; y < height; ++y) {
            // Run-length indexes are in stored order, bottom row first, so output row y comes from
            // stored row height - 1 - y.
            const std::uint8_t* row = indexes.data() + std::size_t(height - 1 - y) * std::size_t(width);
            std::uint8_t* out = result.pixels.data() + std::size_t(y) * result.pixels.rowBytes();
            for (qint64 x = 0; x < width; ++x) {
                if (samples == 1)
                    out[x] = palette[row[x]][0];
                else
                    std::memcpy(out + 3 * x, palette[row[x]].data(), 3);
            }
        }
    }
    // The row buffer exists only for uncompressed data; the loop condition skips the loop entirely
    // for run-length pictures.
    std::vector<unsigned char> rowBuffer(runLengths ? 0 : std::size_t(stride));
    for (qint64 y = 0; y < height && !runLengths; ++y) {
        // In a bottom-up file the first output row is the last stored one.
        const qint64 stored = topDown ? y : height - 1 - y;
        if (source.read(qint64(pixelOffset) + stride * stored, rowBuffer.data(), stride) != stride)
            picture::fail(What, QStringLiteral("the pixel data is truncated"));
        const unsigned char* row = rowBuffer.data();
        std::uint8_t* out = result.pixels.data() + std::size_t(y) * result.pixels.rowBytes();
        if (bits == 8 && samples == 1) {
            for (qint64 x = 0; x < width; ++x)
                out[x] = palette[row[x]][0];
            continue;
        }
        if (bits == 24) {
            for (qint64 x = 0; x < width; ++x) {
                out[3 * x] = row[3 * x + 2];
                out[3 * x + 1] = row[3 * x + 1];
                out[3 * x + 2] = row[3 * x];
            }
            continue;
        }
        for (qint64 x = 0; x < width; ++x) {
            std::uint8_t rgb[3];
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // Pixels pack from the high bits: at 4 bits x = 2 is the high nibble of byte 1 and
                // x = 3 its low nibble.
                const int index = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1 << bits) - 1);
                std::memcpy(rgb, palette[index].data(), 3);
            } else {
                const quint32 v = bits == 16 ? quint32(row[2 * x] | row[2 * x + 1] << 8)
                                             : quint32(row[4 * x]) | quint32(row[4 * x + 1]) << 8
                                                   | quint32(row[4 * x + 2]) << 16 | quint32(row[4 * x + 3]) << 24;
                for (int c = 0; c < 3; ++c) {
                    // Each channel is scaled to 0-255 with rounding: a 5-bit value 31 gives (31 *
                    // 255 + 15) / 31 = 255 and 16 gives 132. A zero mask yields 0 over a divisor
                    // of 1.
                    const quint64 channel = depth[c] ? (v & masks[c]) >> shift[c] : 0;
                    const quint64 top = depth[c] ? (quint64(1) << depth[c]) - 1 : 1;
                    rgb[c] = std::uint8_t((channel * 255 + top / 2) / top);
                }
            }
            // One sample is chosen only for an all-grey palette, where red equals the other
            // channels.
            if (samples == 1)
                out[x] = rgb[0];
            else
                std::memcpy(out + 3 * x, rgb, 3);
        }
    }
    // Pixels per metre divided by 1000 gives pixels per millimetre; spacing is kept only when both
    // axes produce a positive value.
    const double xSpacing = picture::spacingFromPixelsPerMm(xPerMetre / 1000.0);
    const double ySpacing = picture::spacingFromPixelsPerMm(yPerMetre / 1000.0);
    if (xSpacing > 0 && ySpacing > 0) {
        result.columnSpacing = xSpacing;
        result.rowSpacing = ySpacing;
    }
    return result;
}

}  // namespace station::toolkit
