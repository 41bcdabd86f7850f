#pragma once

#include <QByteArray>

namespace station {

// Puts the frames a scanner delivers together into one packed
// device-independent bitmap, the form a scanned image is written from:
// black and white as 1 bit with a two-colour palette, grey as 8 bits with a
// 256-grey palette, colour as 24 bits (from one interleaved frame or three
// single-colour ones). 16-bit samples keep their upper byte.
class DibAssembler {
public:
    enum class Format { Grey, Rgb, Red, Green, Blue };
    struct Frame {
        Format format = Format::Grey;
        int width = 0;
        int lines = 0;  // -1 while unknown (hand-held scanners)
        int depth = 8;  // bits per sample: 1, 8 or 16
        int bytesPerLine = 0;
    };

    // Larger pictures are refused before they are read.
    static constexpr qint64 MaxImageBytes = qint64(1) << 31;

    // Throws StationError for a frame that cannot be put into a bitmap.
    static void checkFrame(const Frame& frame);
    // Adds a frame with lines * bytesPerLine bytes of data (more is ignored).
    // Single-colour frames must agree in size. Throws StationError.
    void addFrame(const Frame& frame, const QByteArray& data);

    // BITMAPINFOHEADER, palette, rows from the bottom up padded to 4 bytes;
    // the resolution goes into the pixels-per-metre fields. Throws
    // StationError when no frame was added.
    QByteArray packedDib(double dotsPerInch) const;

    int width() const { return width_; }
    int height() const { return height_; }
    int bitsPerPixel() const { return bitsPerPixel_; }

private:
    qint64 stride() const { return ((qint64(bitsPerPixel_) * width_ + 31) / 32) * 4; }
    void start(int width, int height, int bitsPerPixel);

    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    QByteArray rows_;  // top-down, each row padded to 4 bytes
};

}  // namespace station
