#pragma once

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
};

enum class PictureFormat { Tiff, Bmp, Jpeg };

// "TIF"/"TIFF", "BMP", "JPG"/"JPEG" in any case; throws StationError otherwise.
PictureFormat pictureFormatFrom(const QString& formatOrExtension);

// Decoders: throw StationError on damaged, truncated or unsupported data.
Picture decodePicture(const QByteArray& data, PictureFormat format);
Picture decodeTiff(const QByteArray& data);
Picture decodeBmp(const QByteArray& data);
Picture decodeJpeg(const QByteArray& data);

// Shared rules of the decoders.
namespace picture {
// Refuses sizes that cannot be DICOM images or that a file of this size
// cannot honestly hold (a decompression bomb).
void checkSize(qint64 width, qint64 height, int samples, int bytesPerSample, qsizetype encodedBytes);
// A colour picture whose every pixel is grey becomes a grey picture; a
// 16-bit grey picture gets the Bits Stored of its largest value.
void finish(Picture& picture);
// Spacing from a resolution in pixels per millimetre; resolutions of screen
// defaults (up to 100 dpi) are no statement about the object and are ignored.
double spacingFromPixelsPerMm(double pixelsPerMm);
[[noreturn]] void fail(const QString& what, const QString& detail);
}  // namespace picture

}  // namespace station::toolkit
