/*
 * Makes deterministic sample grids and writes them as TIFF with libtiff, as BMP by hand and as
 * JPEG with libjpeg, and reads JPEG back through libjpeg as a reference. Samples hold interleaved
 * uint16 values; each writer narrows them to its own depth. The writers return false when the file
 * cannot be opened, and the TIFF writers also when libtiff reports a failed write.
 */
#include "support/images/PictureFiles.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tiffio.h>
#include <jpeglib.h>

namespace station::test {

// Each value is a horizontal ramp plus 7 per row and 29 per channel, wrapped into 0..maxValue,
// plus maxValue/17 on alternate 3x5 checker cells. For maxValue 255, width 256, x 3, y 0, channel
// 0: the ramp gives 3, cell (1 + 0) is odd so 15 is added, giving 18.
Samples patternSamples(int width, int height, int channels, int maxValue)
{
    Samples s{width, height, channels, {}};
    s.values.resize(std::size_t(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // std::max keeps a width of 1 from dividing by zero.
                const long base = (long(x) * maxValue / std::max(1, width - 1) + long(y) * 7 + c * 29) % (maxValue + 1);
                const long checker = ((x / 3 + y / 5) & 1) ? maxValue / 17 : 0;
                s.values[(std::size_t(y) * width + x) * channels + c] = std::uint16_t((base + checker) % (maxValue + 1));
            }
    return s;
}

bool writeTiff(const QString& path, const Samples& s, const TiffOptions& o)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(s.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(s.height));
    // An alpha sample follows the grey or colour ones, as an extra sample.
    const int samples = s.channels + (o.alpha ? 1 : 0);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    if (o.alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(o.bits));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Three channels always give RGB, whatever minIsWhite says; with one channel minIsWhite only
    // changes the photometric tag, the values are written unchanged.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 s.channels == 3 ? PHOTOMETRIC_RGB : (o.minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(o.compression));
    if (o.dotsPerInch > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(o.dotsPerInch));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(o.dotsPerInch));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    const int bytes = o.bits / 8;
    // Fills a w x h block of all samples, leaving zeros where it reaches past the image, as in
    // edge tiles. 16-bit values are copied in host byte order.
    auto pack = [&](int x0, int y0, int w, int h, std::vector<unsigned char>& out) {
        out.assign(std::size_t(w) * h * samples * bytes, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < samples; ++c) {
                    if (x0 + x >= s.width || y0 + y >= s.height)
                        continue;
                    // Alpha, when there is one, is opaque.
                    const std::uint16_t v = c < s.channels ? s.at(x0 + x, y0 + y, c) : std::uint16_t(bytes == 1 ? 255 : 65535);
                    const std::size_t i = (std::size_t(y) * w + x) * samples + c;
                    if (bytes == 1)
                        out[i] = std::uint8_t(v);
                    else
                        std::memcpy(out.data() + 2 * i, &v, 2);
                }
    };
    std::vector<unsigned char> block;
    bool ok = true;
    if (o.tiled) {
        // TIFF tile sizes must be multiples of 16. For a width of 40, tiles start at x 0, 16 and
        // 32, and the last one carries 8 columns of zero padding.
        const int tile = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tile));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tile));
        for (int y = 0; y < s.height; y += tile)
            for (int x = 0; x < s.width; x += tile) {
                pack(x, y, tile, tile, block);
                ok = ok && TIFFWriteTile(tif, block.data(), uint32_t(x), uint32_t(y), 0, 0) >= 0;
            }
    } else {
        // For a height of 20, strips 0, 1 and 2 hold 7, 7 and 6 rows; the last strip is packed
        // only as tall as the rows left.
        const int rowsPerStrip = 7;
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
        for (int y = 0, strip = 0; y < s.height; y += rowsPerStrip, ++strip) {
            const int rows = std::min(rowsPerStrip, s.height - y);
            pack(0, y, s.width, rows, block);
            // Once a write fails, the && stops any further writes, and the file is still closed.
            ok = ok && TIFFWriteEncodedStrip(tif, uint32_t(strip), block.data(), tmsize_t(block.size())) >= 0;
        }
    }
    TIFFClose(tif);
    return ok;
}

// Every page is its own directory written scanline by scanline, using the first channel only. Page
// n adds n to each sample, wrapping within 16 bits.
bool writeMultiPageTiff(const QString& path, const Samples& s, int pages)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    bool ok = true;
    std::vector<std::uint16_t> row(std::size_t(s.width));
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(s.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(s.height));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pages));
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x)
                row[std::size_t(x)] = std::uint16_t(s.at(x, y) + page);
            ok = ok && TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
        }
        // Closes the current page's directory so the next fields start a new page.
        ok = ok && TIFFWriteDirectory(tif) == 1;
    }
    TIFFClose(tif);
    return ok;
}

// Builds the 14-byte file header, the 40-byte info header, an optional 256-entry grey palette and
// padded rows in memory, then writes them at once. Header bytes not set stay zero, which leaves
// compression at BI_RGB. Rows are padded to 4 bytes: width 5 in grey gives a stride of 8, in
// colour 16.
bool writeBmp(const QString& path, const Samples& s, bool topDown)
{
    const int bits = s.channels == 1 ? 8 : 24;
    const int stride = ((s.width * bits + 31) / 32) * 4;
    const int palette = s.channels == 1 ? 256 * 4 : 0;
    const int offset = 14 + 40 + palette;
    QByteArray out(offset + stride * s.height, '\0');
    auto put32 = [&](int at, std::uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    auto put16 = [&](int at, std::uint16_t v) { std::memcpy(out.data() + at, &v, 2); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, std::uint32_t(out.size()));
    put32(10, std::uint32_t(offset));
    put32(14, 40);
    put32(18, std::uint32_t(s.width));
    // A negative height marks rows stored top down.
    put32(22, std::uint32_t(topDown ? -s.height : s.height));
    put16(26, 1);
    put16(28, std::uint16_t(bits));
    put32(38, 2835);
    put32(42, 2835);
    // Palette entry i is blue, green and red all i, with the fourth byte zero.
    for (int i = 0; i < palette / 4; ++i)
        for (int c = 0; c < 3; ++c)
            out[54 + 4 * i + c] = char(i);
    for (int y = 0; y < s.height; ++y) {
        // Without topDown, image row y goes to file row height - 1 - y, since BMP rows run bottom
        // up.
        char* row = out.data() + offset + std::size_t(stride) * (topDown ? y : s.height - 1 - y);
        for (int x = 0; x < s.width; ++x) {
            if (s.channels == 1) {
                // Only the low 8 bits of each sample are kept.
                row[x] = char(s.at(x, y));
            } else {
                // BMP stores colour as blue, green, red.
                row[3 * x] = char(s.at(x, y, 2));
                row[3 * x + 1] = char(s.at(x, y, 1));
                row[3 * x + 2] = char(s.at(x, y, 0));
            }
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

// Samples are narrowed to 8 bits; one channel is written as grey, any other count as RGB. Row y is
// read from values starting at y * width * channels.
bool writeJpeg(const QString& path, const Samples& s, int quality)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(s.width);
    cinfo.image_height = JDIMENSION(s.height);
    cinfo.input_components = s.channels;
    cinfo.in_color_space = s.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(std::size_t(s.width) * s.channels);
    for (int y = 0; y < s.height; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = std::uint8_t(s.values[std::size_t(y) * row.size() + i]);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    return true;
}

// Returns the default Samples, 0 x 0 with no values, when the file cannot be opened. Failures
// inside libjpeg go to the handler from jpeg_std_error, which ends the process rather than
// returning.
Samples readJpeg(const QString& path)
{
    Samples s;
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return s;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // Asks for grey or RGB output, so channels comes back as 1 or 3.
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Fixes the inverse DCT to libjpeg's slow integer method instead of leaving the choice to the
    // default.
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    // The output sizes are only filled in after jpeg_start_decompress.
    s.width = int(cinfo.output_width);
    s.height = int(cinfo.output_height);
    s.channels = int(cinfo.output_components);
    std::vector<unsigned char> row(std::size_t(s.width) * s.channels);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&cinfo, &p, 1);
        // Each decoded byte is widened to uint16 as the row is appended.
        s.values.insert(s.values.end(), row.begin(), row.end());
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return s;
}

}  // namespace station::test
