/*
 * Decodes the first page of a TIFF held in a ByteSource into a Picture. libtiff reads through
 * callbacks that share one SourceFile cursor and keep the first error message. decodeTiff reads
 * the tags and picks a path: 8- or 16-bit grey or RGB with contiguous samples goes straight into a
 * PixelStore, with any extra samples dropped, while other pictures of up to 8 bits go through
 * libtiff's RGBA reader. check turns a failed step, or any error libtiff recorded, into
 * picture::fail. The page count and a millimetre spacing are added last.
 */
#include "dicom_toolkit/internal/PictureDecoder.h"

#include "core/StationError.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace station::toolkit {

namespace {

// libtiff reads the picture through these callbacks, piece by piece from
// the source: the file is never mapped (a file cut short meanwhile would end
// in a signal) nor held whole.
struct SourceFile {
    // position is the cursor that readProc and seekProc share. firstError keeps only the first
    // message, whether it came from the source or from libtiff.
    const ByteSource* source = nullptr;
    toff_t position = 0;
    QString firstError;
};

tmsize_t readProc(thandle_t h, void* buffer, tmsize_t size)
{
    auto* f = static_cast<SourceFile*>(h);
    // A read at or past the end returns 0, which libtiff takes as end of file.
    if (size <= 0 || f->position >= toff_t(f->source->size()))
        return 0;
    try {
        // The cursor moves by the count the source reports, so a short read leaves it where the
        // next read should start.
        const qint64 n = f->source->read(qint64(f->position), buffer, qint64(size));
        f->position += toff_t(n);
        return tmsize_t(n);
    } catch (const StationError& error) {
        if (f->firstError.isEmpty())
            f->firstError = error.description();
        return -1;
    }
}

// The file is opened read-only, so every write fails.
tmsize_t writeProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t seekProc(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<SourceFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = f->position;
    else if (whence == SEEK_END)
        base = toff_t(f->source->size());
    const toff_t target = base + offset;
    // A target beyond 2^40 bytes is refused with (toff_t)-1. A seek past the end is allowed, and
    // later reads then return 0.
    if (target > (toff_t(1) << 40))
        return toff_t(-1);
    f->position = target;
    return f->position;
}

// The source is not owned here, so closing does nothing.
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return toff_t(static_cast<SourceFile*>(h)->source->size()); }
// Returning 0 offers no mapping, so libtiff reads everything through readProc.
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int errorHandler(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* f = static_cast<SourceFile*>(user);
    if (f->firstError.isEmpty()) {
        char text[512];
        // vsnprintf cuts a long message to 511 characters.
        std::vsnprintf(text, sizeof text, fmt, ap);
        f->firstError = QString::fromLocal8Bit(module ? module : "TIFF") + QStringLiteral(": ") + QString::fromLocal8Bit(text);
    }
    return 1;  // handled: nothing on stderr
}

int warningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Lets unique_ptr call TIFFClose on every exit from decodeTiff's scope.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

const QString What = QStringLiteral("TIFF picture");

void check(bool ok, const SourceFile& file, const char* step)
{
    // A call that returned success still fails here when libtiff recorded an error during it.
    // libtiff's text is preferred to the step name.
    if (!ok || !file.firstError.isEmpty())
        picture::fail(What, file.firstError.isEmpty() ? QString::fromLatin1(step) : file.firstError);
}

// Copies a decoded block (strip or tile) of `bw` x `bh` pixels into the store at (x, y).
void placeBlock(PixelStore& store, const std::uint8_t* block, int bx, int by, int bw, int bh)
{
    const std::size_t pixelBytes = store.samples() * store.bytesPerSample();
    // Edge blocks reach past the image, so only their inside part is copied. The source row stride
    // stays bw pixels.
    const int w = std::min(bw, store.width() - bx);
    const int h = std::min(bh, store.height() - by);
    for (int row = 0; row < h; ++row)
        std::memcpy(store.data() + (std::size_t(by + row) * store.width() + bx) * pixelBytes,
                    block + std::size_t(row) * bw * pixelBytes, std::size_t(w) * pixelBytes);
}

void readDirect(TIFF* tif, const SourceFile& file, PixelStore& store)
{
    if (TIFFIsTiled(tif)) {
        uint32_t tw = 0, th = 0;
        check(TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) && TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) && tw > 0 && th > 0,
              file, "tile size missing");
        const tmsize_t tileSize = TIFFTileSize(tif);
        // A tile must hold tw x th pixels at the store's pixel size, or placeBlock would read past
        // the scratch buffer.
        check(tileSize >= tmsize_t(tw) * th * tmsize_t(store.samples() * store.bytesPerSample()), file, "tile size");
        std::unique_ptr<std::uint8_t[]> tile(new std::uint8_t[size_t(tileSize)]);
        for (uint32_t y = 0; y < uint32_t(store.height()); y += th)
            for (uint32_t x = 0; x < uint32_t(store.width()); x += tw) {
                check(TIFFReadTile(tif, tile.get(), x, y, 0, 0) >= 0, file, "tile cannot be read");
                placeBlock(store, tile.get(), int(x), int(y), int(tw), int(th));
            }
        return;
    }
    uint32_t rowsPerStrip = 0;
    // With RowsPerStrip missing or zero, the whole image is read as one strip.
    if (!TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0)
        rowsPerStrip = uint32_t(store.height());
    rowsPerStrip = std::min<uint32_t>(rowsPerStrip, uint32_t(store.height()));
    const uint32_t strips = TIFFNumberOfStrips(tif);
    // Example: height 100 with 32 rows a strip gives strips at y = 0, 32, 64 and 96. The last
    // strip has 4 rows, so want is 4 x rowBytes.
    for (uint32_t y = 0, strip = 0; y < uint32_t(store.height()); y += rowsPerStrip, ++strip) {
        // A file with fewer strips than its rows need fails here instead of leaving rows unfilled.
        check(strip < strips, file, "strips missing");
        const uint32_t rows = std::min<uint32_t>(rowsPerStrip, uint32_t(store.height()) - y);
        const tmsize_t want = tmsize_t(rows) * tmsize_t(store.rowBytes());
        // Decoded straight into place; a short strip is damage, not padding.
        check(TIFFReadEncodedStrip(tif, strip, store.data() + std::size_t(y) * store.rowBytes(), want) == want, file,
              "strip cannot be read");
    }
}

// Pictures with extra samples (alpha) after their grey or colour ones: row
// by row (tile by tile), keeping the first store.samples() samples of each
// pixel at their full depth.
void readDroppingExtras(TIFF* tif, const SourceFile& file, PixelStore& store, int samples)
{
    const std::size_t sampleBytes = store.bytesPerSample();
    const std::size_t keep = std::size_t(store.samples()) * sampleBytes;
    // Example: 8-bit RGBA keeps 3 of every 4 bytes, and 16-bit grey with alpha keeps 2 of 4.
    const std::size_t have = std::size_t(samples) * sampleBytes;
    auto copyRun = [&](const std::uint8_t* from, std::uint8_t* to, int pixels) {
        for (int x = 0; x < pixels; ++x)
            std::memcpy(to + std::size_t(x) * keep, from + std::size_t(x) * have, keep);
    };
    if (TIFFIsTiled(tif)) {
        uint32_t tw = 0, th = 0;
        check(TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) && TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) && tw > 0 && th > 0,
              file, "tile size missing");
        const tmsize_t tileSize = TIFFTileSize(tif);
        // The upper bound keeps one scratch tile from growing far beyond the store itself.
        check(tileSize >= tmsize_t(tw) * th * tmsize_t(have) && tileSize <= tmsize_t(store.bytes() * 4 + (1 << 20)), file,
              "tile size");
        std::unique_ptr<std::uint8_t[]> tile(new std::uint8_t[size_t(tileSize)]);
        for (uint32_t y = 0; y < uint32_t(store.height()); y += th)
            for (uint32_t x = 0; x < uint32_t(store.width()); x += tw) {
                check(TIFFReadTile(tif, tile.get(), x, y, 0, 0) >= 0, file, "tile cannot be read");
                const int w = std::min<int>(int(tw), store.width() - int(x));
                const int h = std::min<int>(int(th), store.height() - int(y));
                for (int row = 0; row < h; ++row)
                    copyRun(tile.get() + std::size_t(row) * tw * have,
                            store.data() + (std::size_t(y + row) * store.width() + x) * keep, w);
            }
        return;
    }
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    // A scanline must hold width pixels with every sample, extras included.
    check(lineSize >= tmsize_t(store.width() * have), file, "line size");
    std::unique_ptr<std::uint8_t[]> line(new std::uint8_t[size_t(lineSize)]);
    for (int y = 0; y < store.height(); ++y) {
        check(TIFFReadScanline(tif, line.get(), uint32_t(y), 0) == 1, file, "line cannot be read");
        copyRun(line.get(), store.data() + std::size_t(y) * store.rowBytes(), store.width());
    }
}

Picture readViaRgba(TIFF* tif, const SourceFile& file, uint32_t width, uint32_t height)
{
    char reason[1024] = "";
    // reason receives libtiff's explanation when the RGBA reader cannot take the picture.
    check(TIFFRGBAImageOK(tif, reason) == 1, file, reason);
    std::unique_ptr<uint32_t[]> raster(new uint32_t[std::size_t(width) * height]);
    // ORIENTATION_TOPLEFT puts row 0 at the top whatever the file's orientation. The final 1 makes
    // an error stop the read.
    check(TIFFReadRGBAImageOriented(tif, width, height, raster.get(), ORIENTATION_TOPLEFT, 1) == 1, file,
          "pixels cannot be read");
    Picture result;
    result.pixels = PixelStore(int(width), int(height), 1, 3, 8);
    std::uint8_t* out = result.pixels.data();
    const std::size_t n = std::size_t(width) * height;
    // Each raster entry packs one pixel. R, G and B are taken and alpha is dropped.
    for (std::size_t i = 0; i < n; ++i) {
        out[3 * i] = std::uint8_t(TIFFGetR(raster[i]));
        out[3 * i + 1] = std::uint8_t(TIFFGetG(raster[i]));
        out[3 * i + 2] = std::uint8_t(TIFFGetB(raster[i]));
    }
    return result;
}

}  // namespace

Picture decodeTiff(const ByteSource& data, qint64 maxPixels)
{
    SourceFile file;
    file.source = &data;
    // Caps any single libtiff allocation at the largest store the station accepts.
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), errorHandler, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), warningHandler, &file);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(PixelStore::MaxBytes));
    // "m": never memory-mapped.
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("picture", "rm", &file, readProc, writeProc, seekProc,
                                                            closeProc, sizeProc, mapProc, unmapProc, options.get()));
    check(tif != nullptr, file, "not a TIFF file");

    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG,
             format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE, extraCount = 0;
    uint16_t* extraTypes = nullptr;
    // Width and height stay 0 when their tags are missing.
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    // Without a Photometric tag, three or more non-extra samples are taken as RGB and fewer as
    // grey.
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples - extraCount >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    // Surfaces any error libtiff recorded while the tags above were read.
    check(true, file, "");
    if (!TIFFIsCODECConfigured(compression))
        picture::fail(What, QStringLiteral("compression %1 is not supported").arg(compression));
    if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID)
        picture::fail(What, QStringLiteral("only unsigned integer samples are supported"));

    // The grey or colour samples; alpha and other extra samples are left out.
    const int own = extraCount < samples ? samples - extraCount : 0;
    const bool depth = bits == 8 || bits == 16;
    const bool grey = own == 1 && depth && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
    const bool rgb = own == 3 && depth && photometric == PHOTOMETRIC_RGB;
    Picture result;
    if ((grey || rgb) && planar == PLANARCONFIG_CONTIG) {
        // The size is checked with the file's full sample count, extras included.
        picture::checkSize(width, height, samples, bits / 8, data.size(), maxPixels);
        result.pixels = PixelStore(int(width), int(height), 1, own, bits);
        if (own == samples)
            readDirect(tif.get(), file, result.pixels);
        else
            readDroppingExtras(tif.get(), file, result.pixels, samples);
        // Example: at 8 bits, 0 becomes 255 and 200 becomes 55.
        if (photometric == PHOTOMETRIC_MINISWHITE) {
            // Stored as MONOCHROME2 so that every grey image of the station
            // means "higher is brighter"; the inversion loses nothing.
            if (bits == 8)
                for (std::size_t i = 0, n = result.pixels.sampleCount(); i < n; ++i)
                    result.pixels.data()[i] = std::uint8_t(255 - result.pixels.data()[i]);
            else
                for (std::size_t i = 0, n = result.pixels.sampleCount(); i < n; ++i)
                    result.pixels.words()[i] = std::uint16_t(65535 - result.pixels.words()[i]);
        }
    } else if (bits > 8) {
        // libtiff's general reader gives 8 bits a sample: never a silent cut.
        picture::fail(What, QStringLiteral("%1-bit pictures with %2 samples (photometric %3, planar %4) are not supported")
                                .arg(bits).arg(samples).arg(photometric).arg(planar));
    } else {
        // Palette, bilevel, YCbCr, CMYK and planar 8-bit pictures go through
        // libtiff's general reader.
        picture::checkSize(width, height, 4, 1, data.size(), maxPixels);
        // Size checked above at 4 bytes a pixel, the size of each raster entry before it is
        // narrowed to 3 samples.
        result = readViaRgba(tif.get(), file, width, height);
    }
    // Only the first directory is decoded; the count is reported as at least 1.
    result.pages = std::max<int>(1, int(TIFFNumberOfDirectories(tif.get())));

    float xRes = 0, yRes = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xRes) && TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yRes)
        && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
        // Example: 300 pixels an inch is 300 / 25.4 ≈ 11.81 pixels a millimetre, and 100 a
        // centimetre is 10.
        const double perMm = unit == RESUNIT_INCH ? 1.0 / 25.4 : 0.1;
        result.columnSpacing = picture::spacingFromPixelsPerMm(xRes * perMm);
        result.rowSpacing = picture::spacingFromPixelsPerMm(yRes * perMm);
        // Spacing is set in both directions or in neither.
        if (result.columnSpacing == 0 || result.rowSpacing == 0)
            result.columnSpacing = result.rowSpacing = 0;
    }
    return result;
}

}  // namespace station::toolkit
