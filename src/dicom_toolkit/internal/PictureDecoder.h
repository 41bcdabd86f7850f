#pragma once

#include "dicom_toolkit/internal/ByteSource.h"
#include "dicom_toolkit/internal/PixelTransform.h"

#include <QByteArray>
#include <QString>

namespace station::toolkit {

// A decoded picture file, ready to become DICOM pixel data.
struct Picture {
    PixelStore pixels;  // one frame; 1 sample (grey) or 3 (RGB); 8 or 16 bits
    bool colour = false;
    // Millimetres between pixel centres (row, column); 0 when the picture
    // does not state a physical resolution.
    double rowSpacing = 0;
    double columnSpacing = 0;
    // Smallest and largest sample, found while finishing the picture.
    PixelRange range;
    // Pictures in the file (pages of a TIFF); the first one is decoded.
    int pages = 1;
};

enum class PictureFormat { Tiff, Bmp, Jpeg };

// "TIF"/"TIFF", "BMP", "JPG"/"JPEG" in any case; throws StationError otherwise.
PictureFormat pictureFormatFrom(const QString& formatOrExtension);

// Decoders: throw StationError on damaged, truncated or unsupported data,
// and on pictures of more than maxPixels pixels (0: no limit of that kind),
// before any pixel is decoded.
Picture decodePicture(const ByteSource& data, PictureFormat format, qint64 maxPixels);
Picture decodeTiff(const ByteSource& data, qint64 maxPixels);
Picture decodeBmp(const ByteSource& data, qint64 maxPixels);
Picture decodeJpeg(const ByteSource& data, qint64 maxPixels);

// Shared rules of the decoders.
namespace picture {
// Refuses sizes that cannot be DICOM images, that are beyond maxPixels, or
// that a file of this size cannot honestly hold (a decompression bomb).
void checkSize(qint64 width, qint64 height, int samples, int bytesPerSample, qint64 encodedBytes, qint64 maxPixels);
// A colour picture whose every pixel is grey becomes a grey picture; a
// 16-bit grey picture gets the Bits Stored of its largest value.
void finish(Picture& picture);
// Spacing from a resolution in pixels per millimetre; resolutions of screen
// defaults (up to 100 dpi) are no statement about the object and are ignored.
double spacingFromPixelsPerMm(double pixelsPerMm);
[[noreturn]] void fail(const QString& what, const QString& detail);
}  // namespace picture

}  // namespace station::toolkit
