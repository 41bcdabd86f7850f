/*
 * Produces 8-bit display pixels from a PixelStore and compresses such pixels into JPEG files.
 * renderForDisplay reads the first frame and can sharpen grey samples by unsharp masking against
 * boxMean. It then maps them through the linear window, with optional inversion. encodeJpeg drives
 * libjpeg into a memory buffer; compress catches libjpeg failures by longjmp, and encodeJpeg frees
 * the buffer and throws on failure.
 */
#include "dicom_toolkit/internal/PictureEncoder.h"

#include "core/StationError.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace station::toolkit {

namespace {

// Box mean of size length x length around every sample (edges clamped),
// by running sums in both directions.
std::vector<float> boxMean(const std::vector<float>& v, int w, int h, int length)
{
    // The box is always 2r+1 wide, so an even length grows by one: length 4 gives a 5 x 5 box.
    const int r = length / 2;
    std::vector<float> tmp(v.size()), out(v.size());
    for (int y = 0; y < h; ++y) {
        const float* row = v.data() + std::size_t(y) * w;
        double sum = 0;
        // The first window is centred on x = 0; indices left of the row repeat the first sample.
        for (int i = -r; i <= r; ++i)
            sum += row[std::clamp(i, 0, w - 1)];
        for (int x = 0; x < w; ++x) {
            tmp[std::size_t(y) * w + x] = float(sum / (2 * r + 1));
            // Sliding one step adds the sample entering on the right and drops the one leaving on
            // the left, so each row costs O(w) whatever the length.
            sum += row[std::clamp(x + r + 1, 0, w - 1)] - row[std::clamp(x - r, 0, w - 1)];
        }
    }
    // The vertical pass runs over the horizontal means, giving the 2-D box mean.
    for (int x = 0; x < w; ++x) {
        double sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += tmp[std::size_t(std::clamp(i, 0, h - 1)) * w + x];
        for (int y = 0; y < h; ++y) {
            out[std::size_t(y) * w + x] = float(sum / (2 * r + 1));
            sum += tmp[std::size_t(std::clamp(y + r + 1, 0, h - 1)) * w + x]
                   - tmp[std::size_t(std::clamp(y - r, 0, h - 1)) * w + x];
        }
    }
    return out;
}

// base must stay the first member, because onError casts cinfo->err back to JpegErrors.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
};

void onError(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

bool compress(const PixelStore& p, int quality, JpegErrors& errors, unsigned char*& buffer, unsigned long& size)
{
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    // A libjpeg error jumps back here; the object is destroyed, and encodeJpeg frees any buffer
    // already allocated.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates and grows buffer itself and reports its length in size; encodeJpeg frees
    // it with std::free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(p.width());
    cinfo.image_height = JDIMENSION(p.height());
    cinfo.input_components = p.samples();
    cinfo.in_color_space = p.samples() == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE forces baseline quantisation tables.
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them during compression.
        JSAMPROW row = const_cast<JSAMPROW>(p.data() + std::size_t(cinfo.next_scanline) * p.rowBytes());
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

PixelStore renderForDisplay(const PixelStore& pixels, int windowWidth, int windowLevel, bool monochrome1,
                            double edgeStrength, int edgeLength)
{
    const int w = pixels.width(), h = pixels.height(), spp = pixels.samples();
    PixelStore out(w, h, 1, spp, 8);
    const std::size_t n = std::size_t(w) * h * spp;
    // Colour samples keep only their high byte when wide; window, inversion and edge settings do
    // not touch them.
    if (spp == 3) {
        for (std::size_t i = 0; i < n; ++i)
            out.data()[i] = pixels.isWide() ? std::uint8_t(pixels.words()[i] >> 8) : pixels.data()[i];
        return out;
    }
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = float(pixels.value(0, int(i % w), int(i / w)));
    if (edgeStrength != 0 && edgeLength >= 2) {
        const std::vector<float> mean = boxMean(values, w, h, edgeLength);
        for (std::size_t i = 0; i < n; ++i)
            values[i] += float(edgeStrength) * (values[i] - mean[i]);
    }
    const double width = std::max(1, std::abs(windowWidth));
    // Width 256 and level 128 give low = 0, so a value v maps to v and 255 to 255.
    const double low = windowLevel - 0.5 - (width - 1) / 2;
    // A negative width and MONOCHROME1 each invert, so both together cancel.
    const bool invert = (windowWidth < 0) != monochrome1;
    for (std::size_t i = 0; i < n; ++i) {
        // A width of 1 is a hard threshold: values above low become 255, all others 0.
        double y = width <= 1 ? (values[i] > low ? 255.0 : 0.0) : (values[i] - low) / (width - 1) * 255.0;
        y = std::clamp(y, 0.0, 255.0);
        const int v = int(std::lround(y));
        out.data()[i] = std::uint8_t(invert ? 255 - v : v);
    }
    return out;
}

QByteArray encodeJpeg(const PixelStore& pixels8, int quality)
{
    // Wide or empty stores are refused before libjpeg is called; renderForDisplay output meets
    // this rule.
    if (pixels8.isEmpty() || pixels8.isWide())
        throw StationError(StationError::InvalidCall, QStringLiteral("Only rendered 8-bit pixels can be written as JPEG"));
    JpegErrors errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = compress(pixels8, quality, errors, buffer, size);
    QByteArray result;
    if (ok)
        result = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    // The buffer is freed on both paths; free of a null pointer does nothing.
    std::free(buffer);
    if (!ok)
        throw StationError(StationError::ToolkitError,
                           QStringLiteral("The JPEG picture cannot be written: ") + QString::fromLocal8Bit(errors.message));
    return result;
}

}  // namespace station::toolkit
