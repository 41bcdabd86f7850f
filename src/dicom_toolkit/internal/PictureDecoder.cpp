/*
 * Maps a format name to a decoder, dispatches to it, and then normalises every result through
 * finish. It also holds the rules the decoders share. checkSize refuses impossible or bomb-like
 * sizes before any pixel memory is taken, and fail builds the common error text. finish turns
 * all-grey colour into grey and sets Bits Stored, and spacingFromPixelsPerMm ignores
 * screen-default resolutions.
 */
#include "dicom_toolkit/internal/PictureDecoder.h"

#include "core/StationError.h"
#include "dicom_toolkit/internal/PixelTransform.h"

#include <algorithm>
#include <cstring>

namespace station::toolkit {

PictureFormat pictureFormatFrom(const QString& formatOrExtension)
{
    const QString f = formatOrExtension.trimmed().toUpper();
    if (f == QLatin1String("TIF") || f == QLatin1String("TIFF"))
        return PictureFormat::Tiff;
    if (f == QLatin1String("BMP"))
        return PictureFormat::Bmp;
    if (f == QLatin1String("JPG") || f == QLatin1String("JPEG"))
        return PictureFormat::Jpeg;
    throw StationError(StationError::InvalidCall, QStringLiteral("Unsupported picture format \"%1\"").arg(formatOrExtension));
}

Picture decodePicture(const ByteSource& data, PictureFormat format, qint64 maxPixels)
{
    // An empty source is refused here, before any decoder sees it.
    if (data.size() == 0)
        picture::fail(QStringLiteral("picture"), QStringLiteral("the file is empty"));
    Picture result;
    switch (format) {
    case PictureFormat::Tiff:
        result = decodeTiff(data, maxPixels);
        break;
    case PictureFormat::Bmp:
        result = decodeBmp(data, maxPixels);
        break;
    case PictureFormat::Jpeg:
        result = decodeJpeg(data, maxPixels);
        break;
    }
    // Every decoder's result is normalised the same way before it is returned.
    picture::finish(result);
    return result;
}

namespace picture {

void fail(const QString& what, const QString& detail)
{
    throw StationError(StationError::ToolkitError, QStringLiteral("The %1 cannot be imported: %2").arg(what, detail));
}

void checkSize(qint64 width, qint64 height, int samples, int bytesPerSample, qint64 encodedBytes, qint64 maxPixels)
{
    if (width < 1 || height < 1)
        fail(QStringLiteral("picture"), QStringLiteral("it has no pixels (%1 x %2)").arg(width).arg(height));
    if (width > PixelStore::MaxSide || height > PixelStore::MaxSide)
        fail(QStringLiteral("picture"), QStringLiteral("%1 x %2 pixels is larger than a DICOM image can be").arg(width).arg(height));
    // A maxPixels of 0 or less turns this limit off.
    if (maxPixels > 0 && width * height > maxPixels)
        fail(QStringLiteral("picture"), QStringLiteral("%1 x %2 pixels are more than the limit of %3 pixels")
                                            .arg(width).arg(height).arg(maxPixels));
    // No codec the station reads packs real images tighter than about 1:1500
    // (uniform deflate or LZW); anything claiming more is refused before memory
    // is spent on it. Small pictures are always allowed.
    const qint64 decoded = width * height * samples * bytesPerSample;
    // At least 64 MiB is always allowed. A 1000-byte file allows 5,000,000 bytes, so the 64 MiB
    // floor applies: 4096 x 4096 RGB (50,331,648 bytes) passes, and 8192 x 8192 RGB (201,326,592)
    // is refused.
    const qint64 allowed = std::max<qint64>(qint64(64) << 20, qint64(encodedBytes) * 5000);
    if (decoded > allowed)
        fail(QStringLiteral("picture"),
             QStringLiteral("%1 x %2 pixels cannot come from a file of %3 bytes").arg(width).arg(height).arg(encodedBytes));
}

void finish(Picture& picture)
{
    PixelStore& p = picture.pixels;
    // Only 8-bit colour is checked; the scan stops at the first pixel whose three samples differ.
    if (p.samples() == 3 && !p.isWide()) {
        const std::size_t n = std::size_t(p.width()) * p.height();
        const std::uint8_t* rgb = p.data();
        bool grey = true;
        for (std::size_t i = 0; i < n && grey; ++i)
            grey = rgb[3 * i] == rgb[3 * i + 1] && rgb[3 * i] == rgb[3 * i + 2];
        if (grey) {
            // For an all-grey picture the red sample equals the other two, so it alone is copied.
            PixelStore mono(p.width(), p.height(), 1, 1, 8);
            for (std::size_t i = 0; i < n; ++i)
                mono.data()[i] = rgb[3 * i];
            p = std::move(mono);
        }
    }
    picture.colour = p.samples() == 3;
    // The range is taken after any grey conversion, so it describes the stored samples.
    picture.range = pixelRange(p);
    if (p.isWide()) {
        // All bits the detector delivered are kept; a 16-bit container never
        // claims fewer than 9 bits (8 would belong in an 8-bit container).
        p.setBitsStored(std::max(9, bitLength(unsigned(picture.range.largest))));
    } else {
        p.setBitsStored(8);
    }
}

double spacingFromPixelsPerMm(double pixelsPerMm)
{
    constexpr double ScreenDefaultLimit = 100.0 / 25.4;
    // The limit is about 3.94 pixels per mm. The negated comparison also rejects zero, negative
    // values and NaN, so 72 dpi (≈ 2.83) gives spacing 0.
    if (!(pixelsPerMm > ScreenDefaultLimit) || pixelsPerMm > 1e6)
        return 0;
    return 1.0 / pixelsPerMm;
}

}  // namespace picture

}  // namespace station::toolkit
