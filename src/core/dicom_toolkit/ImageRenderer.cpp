/*
 * Draws stored pixels into a target raster. `render` first builds two `SamplingAxis` tables, one
 * for output columns and one for output rows, from the view geometry. It then picks a row kernel
 * by sample width, channel count and sampling mode, and runs it on bands of rows over the
 * renderer's threads. Each row is sampled straight into the target (grey into `Grey8`) or into a
 * band's row buffer that `packRow` turns into `Grey8` or `Rgb32`. With edge enhancement active,
 * the whole raster is sampled into `scratch_` first and then enhanced and packed band by band.
 * Every kernel maps samples to 8-bit grey through the table from `lut_`.
 */
#include "core/dicom_toolkit/ImageRenderer.h"

#include "core/dicom_toolkit/EdgeEnhancer.h"
#include "core/dicom_toolkit/ParallelRows.h"

#include <cmath>
#include <cstring>

namespace station {

namespace {

// Below this many output pixels a second thread costs more than it saves.
constexpr qint64 PixelsWorthAThread = 1 << 16;

// Everything a row kernel reads; shared by all bands of one call.
struct RowSource {
    const void* data = nullptr;
    const quint8* lut = nullptr;
    const SamplingAxis* columns = nullptr;
    const SamplingAxis* rows = nullptr;
    int width = 0;
    // Decoding raw samples for the filtered modes: bits above Bits Stored
    // dropped, signed values sign-extended by (v ^ signBit) - signBit.
    unsigned mask = 0;
    // Stays 0 for unsigned pixels, so decode only masks. For 12 signed bits the mask is 0xFFF and
    // `signBit` is 0x800: raw 0xFFF gives (0xFFF ^ 0x800) - 0x800 = -1.
    int signBit = 0;

    int decode(unsigned raw) const { return int((raw & mask) ^ unsigned(signBit)) - signBit; }
    // Masking turns a decoded value back into its raw bit pattern, so -1 with 12 bits reads entry
    // 0xFFF. The window table was built from raw values, and that entry decodes to -1.
    quint8 look(int value) const { return lut[unsigned(value) & mask]; }
};

// Per-band working memory of the kernels, allocated before the bands start.
struct RowScratch {
    // Indexed by column span width, 1 to the widest span; sized widestSpan + 1 by render.
    std::vector<quint64> reciprocals;
    // One sum per stored column between the axis's lowest and highest index, shared by all output
    // pixels of a row.
    std::vector<qint32> sums;
};

// 2^32 / samples averaged, per column span width: one division per width and
// row instead of one per pixel.
void fillReciprocals(RowScratch& scratch, int widestSpan, int rowCount)
{
    // Example: 2 columns by 2 rows gives 2^30, and a sum of 10 yields (10 * 2^30 + 2^31) >> 32 =
    // 3, the mean 2.5 rounded up. The table is rebuilt per output row because rowCount can differ
    // from row to row.
    for (int width = 1; width <= widestSpan; ++width)
        scratch.reciprocals[width] = quint64(std::llround(4294967296.0 / (double(width) * rowCount)));
}

// Needs no decode: the raw sample indexes the table directly, and the table has an entry for every
// raw value of T.
template <class T, int C>
void nearestSpan(const RowSource& s, int y, quint8* out, RowScratch&)
{
    // The axis tables hold offsets in elements of T, not bytes, so they are added to a typed
    // pointer.
    const T* base = static_cast<const T*>(s.data) + s.rows->nearest()[y];
    const std::ptrdiff_t* offset = s.columns->nearest();
    const quint8* lut = s.lut;
    const int last = s.columns->last();
    // Only the image part of the row is written; sampleRow blanks the margins.
    for (int x = s.columns->first(); x < last; ++x) {
        const T* p = base + offset[x];
        for (int c = 0; c < C; ++c)
            out[x * C + c] = lut[p[c]];
    }
}

// Grey area mean in two steps: first the stored rows of the output row's
// span are summed into one line of column sums (a straight run through memory
// when the image is not turned), then each output pixel adds up its columns.
template <class T>
void greyAreaSpan(const RowSource& s, int y, quint8* out, RowScratch& scratch)
{
    const SamplingAxis& columns = *s.columns;
    // Number of stored lines averaged into output row y.
    const int rowCount = s.rows->spanCount()[y];
    const std::ptrdiff_t rowStride = s.rows->stride();
    const std::ptrdiff_t columnStride = columns.stride();
    const int lowest = columns.lowestIndex();
    // Stored columns touched by any pixel of the row; `sums` is sized for exactly this range.
    const int count = columns.highestIndex() - lowest + 1;
    const T* base = static_cast<const T*>(s.data) + s.rows->spanStart()[y] + lowest * columnStride;
    qint32* sums = scratch.sums.data();
    const unsigned mask = s.mask;
    const int signBit = s.signBit;

    for (int r = 0; r < rowCount; ++r) {
        const T* p = base + r * rowStride;
        if (columnStride == 1) {
            // The first stored line assigns rather than adds, so `sums` never needs clearing
            // between rows.
            if (r == 0) {
                for (int i = 0; i < count; ++i)
                    sums[i] = qint32((unsigned(p[i]) & mask) ^ unsigned(signBit)) - signBit;
            } else {
                for (int i = 0; i < count; ++i)
                    sums[i] += qint32((unsigned(p[i]) & mask) ^ unsigned(signBit)) - signBit;
            }
        } else {
            // Strided columns (turned image): each stored column lies columnStride elements from
            // the last.
            for (int i = 0; i < count; ++i)
                sums[i] = (r == 0 ? 0 : sums[i]) + s.decode(p[i * columnStride]);
        }
    }

    fillReciprocals(scratch, columns.widestSpan(), rowCount);
    const quint64* reciprocals = scratch.reciprocals.data();
    // Each column sum holds rowCount decoded values, each at least -signBit. Adding signBit per
    // value (lift times width below) makes the total non-negative for the unsigned rounding shift.
    const qint64 lift = qint64(signBit) * rowCount;
    const int* spanIndex = columns.spanIndex();
    const int* spanCount = columns.spanCount();
    const int last = columns.last();
    for (int x = columns.first(); x < last; ++x) {
        // Points at the column sum of the first stored column in this pixel's span.
        const qint32* from = sums + (spanIndex[x] - lowest);
        const int width = spanCount[x];
        qint64 sum = 0;
        for (int i = 0; i < width; ++i)
            sum += from[i];
        const quint64 lifted = quint64(sum + lift * width);
        // Example with 12 signed bits, width 2, one row, values -1 and -2: 4093 * 2^31 + 2^31 >>
        // 32 = 2047, minus 2048 gives -1. So -1.5 rounds up.
        const int mean = int((lifted * reciprocals[width] + (quint64(1) << 31)) >> 32) - signBit;
        out[x] = s.look(mean);
    }
}

template <class T, int C>
void areaSpan(const RowSource& s, int y, quint8* out, RowScratch& scratch)
{
    const SamplingAxis& columns = *s.columns;
    const int rowCount = s.rows->spanCount()[y];
    const std::ptrdiff_t rowStride = s.rows->stride();
    const std::ptrdiff_t columnStride = columns.stride();
    // Unlike the grey kernel, spanStart of each column is added per pixel, so no column-sum line
    // is needed.
    const T* base = static_cast<const T*>(s.data) + s.rows->spanStart()[y];
    fillReciprocals(scratch, columns.widestSpan(), rowCount);
    const quint64* reciprocals = scratch.reciprocals.data();
    // Signed sums are lifted by half the range so that the rounding shift
    // works on non-negative numbers.
    const qint64 lift = s.signBit;

    const int last = columns.last();
    for (int x = columns.first(); x < last; ++x) {
        const T* corner = base + columns.spanStart()[x];
        const int columnCount = columns.spanCount()[x];
        // One running sum per channel; the channels of a stored pixel are consecutive elements.
        qint64 sum[C] = {};
        for (int r = 0; r < rowCount; ++r) {
            const T* p = corner + r * rowStride;
            for (int i = 0; i < columnCount; ++i, p += columnStride)
                for (int c = 0; c < C; ++c)
                    sum[c] += s.decode(p[c]);
        }
        // Because reciprocals were filled with this row's rowCount, reciprocals[columnCount] is
        // 2^32 / count.
        const qint64 count = qint64(columnCount) * rowCount;
        const quint64 reciprocal = reciprocals[columnCount];
        for (int c = 0; c < C; ++c) {
            const quint64 lifted = quint64(sum[c] + count * lift);
            const int mean = int((lifted * reciprocal + (quint64(1) << 31)) >> 32) - int(lift);
            out[x * C + c] = s.look(mean);
        }
    }
}

template <class T, int C>
void linearSpan(const RowSource& s, int y, quint8* out, RowScratch&)
{
    constexpr int One = SamplingAxis::WeightOne;
    const SamplingAxis& columns = *s.columns;
    // Element offsets of the two stored lines that bracket output row y; wy weights the lower one
    // (bottom).
    const T* top = static_cast<const T*>(s.data) + s.rows->lower()[y];
    const T* bottom = static_cast<const T*>(s.data) + s.rows->upper()[y];
    const int wy = s.rows->weight()[y];
    const int last = columns.last();
    for (int x = columns.first(); x < last; ++x) {
        const std::ptrdiff_t left = columns.lower()[x];
        const std::ptrdiff_t right = columns.upper()[x];
        const int wx = columns.weight()[x];
        for (int c = 0; c < C; ++c) {
            // Horizontal blend on the top line; each blend carries a factor One.
            const int upper = s.decode(top[left + c]) * (One - wx) + s.decode(top[right + c]) * wx;
            const int lower = s.decode(bottom[left + c]) * (One - wx) + s.decode(bottom[right + c]) * wx;
            // The vertical blend brings the factor to One * One; adding half of it before the
            // shift rounds to nearest.
            const int value = (upper * (One - wy) + lower * wy + One * One / 2) >> 14;
            out[x * C + c] = s.look(value);
        }
    }
}

using SpanKernel = void (*)(const RowSource&, int, quint8*, RowScratch&);

// `if constexpr` takes greyAreaSpan's address only for one channel; colour area sums use areaSpan.
// Nearest is the fallback for every other mode.
template <class T, int C>
SpanKernel kernelFor(SamplingAxis::Mode mode)
{
    switch (mode) {
    case SamplingAxis::Area:
        if constexpr (C == 1)
            return &greyAreaSpan<T>;
        else
            return &areaSpan<T, C>;
    case SamplingAxis::Linear:
        return &linearSpan<T, C>;
    default:
        return &nearestSpan<T, C>;
    }
}

// Any channel count but 3 selects the grey kernels; render only passes 1 or 3.
SpanKernel kernelFor(bool wide, int channels, SamplingAxis::Mode mode)
{
    if (wide)
        return channels == 3 ? kernelFor<quint16, 3>(mode) : kernelFor<quint16, 1>(mode);
    return channels == 3 ? kernelFor<quint8, 3>(mode) : kernelFor<quint8, 1>(mode);
}

// One output row: black outside the image, the kernel on the image part.
void sampleRow(SpanKernel kernel, const RowSource& s, int channels, int y, quint8* out, RowScratch& scratch)
{
    const SamplingAxis& rows = *s.rows;
    const SamplingAxis& columns = *s.columns;
    // A row outside the image, or an image with no visible columns, is wholly black.
    if (y < rows.first() || y >= rows.last() || columns.last() <= columns.first()) {
        std::memset(out, 0, std::size_t(s.width) * channels);
        return;
    }
    // Left and right margins are zeroed here, so the kernels only fill [first, last).
    std::memset(out, 0, std::size_t(columns.first()) * channels);
    std::memset(out + columns.last() * channels, 0, std::size_t(s.width - columns.last()) * channels);
    kernel(s, y, out, scratch);
}

// Grey8 from grey only copies, and skips the copy when the row was sampled in place.
void packRow(const quint8* in, int channels, int width, RenderTarget::Format format, uchar* out)
{
    if (format == RenderTarget::Grey8) {
        if (channels == 1) {
            if (in != out)
                std::memcpy(out, in, std::size_t(width));
            return;
        }
        for (int x = 0; x < width; ++x) {
            const quint8* p = in + 3 * x;
            // The weights sum to 256 and +128 rounds, so white (255, 255, 255) stays 255.
            out[x] = quint8((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
        }
        return;
    }
    quint32* words = reinterpret_cast<quint32*>(out);
    if (channels == 1) {
        for (int x = 0; x < width; ++x)
            words[x] = 0xFF000000u | (quint32(in[x]) * 0x010101u);
        return;
    }
    for (int x = 0; x < width; ++x) {
        const quint8* p = in + 3 * x;
        // Channel 0 goes to bits 16 to 23 (red), channel 2 to the low byte.
        words[x] = 0xFF000000u | (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2];
    }
}

// Black in Rgb32 is opaque 0xFF000000, not zero bytes; each row starts at its bytesPerLine offset,
// so padding is left alone.
void fillBlack(const RenderTarget& target)
{
    const std::size_t rowBytes = std::size_t(target.width) * (target.format == RenderTarget::Rgb32 ? 4 : 1);
    for (int y = 0; y < target.height; ++y) {
        uchar* row = target.bits + y * target.bytesPerLine;
        if (target.format == RenderTarget::Rgb32)
            std::fill_n(reinterpret_cast<quint32*>(row), target.width, 0xFF000000u);
        else
            std::memset(row, 0, rowBytes);
    }
}

}  // namespace

ImageRenderer::ImageRenderer() : threads_(ParallelRows::defaultThreads()) {}

SamplingAxis::Mode ImageRenderer::samplingFor(const ToolkitDisplay& display, double zoom)
{
    constexpr double Tolerance = 1e-9;
    if (zoom < 1 - Tolerance)
        return display.renderQuality <= 1 ? SamplingAxis::Nearest : SamplingAxis::Area;
    if (zoom > 1 + Tolerance)
        return display.renderQualitySecond <= 1 ? SamplingAxis::Nearest : SamplingAxis::Linear;
    return SamplingAxis::Nearest;
}

std::vector<quint8> ImageRenderer::renderGrey(const ToolkitPixels& pixels, const ToolkitDisplay& display, QSize panel)
{
    // A negative panel size becomes zero, which yields an empty raster; render then returns early
    // on the empty target.
    panel = panel.expandedTo(QSize(0, 0));
    std::vector<quint8> raster(std::size_t(panel.width()) * panel.height());
    RenderTarget target;
    target.bits = raster.data();
    target.width = panel.width();
    target.height = panel.height();
    target.bytesPerLine = panel.width();
    target.format = RenderTarget::Grey8;
    render(pixels, display, target);
    return raster;
}

ViewGeometry ImageRenderer::render(const ToolkitPixels& pixels, const ToolkitDisplay& display,
                                   const RenderTarget& target)
{
    // The geometry is built before any early return, so callers get it even for an empty target or
    // empty pixels.
    const ViewGeometry geometry(QSize(pixels.width, pixels.height), display, QSize(target.width, target.height));
    if (target.isEmpty())
        return geometry;
    // Only grey and three-channel colour are drawn; anything else, or no pixels, gives an
    // all-black target.
    if (pixels.isEmpty() || (pixels.samplesPerPixel != 1 && pixels.samplesPerPixel != 3)) {
        fillBlack(target);
        return geometry;
    }

    const int channels = pixels.samplesPerPixel;
    // Any allocation above 8 bits is read as 16-bit samples, matching the table size WindowLut
    // uses.
    const bool wide = pixels.bitsAllocated > 8;
    const SamplingAxis::Mode mode = samplingFor(display, geometry.zoom());

    // The stored point of displayed point (a, b) is p0 + a x pa + b x pb, with
    // pa and pb unit steps along one stored axis each.
    const QPointF p0 = geometry.displayedToStored(QPointF(0, 0));
    // Differences of mapped points give the stored step per displayed column (pa) and per
    // displayed row (pb).
    const QPointF pa = geometry.displayedToStored(QPointF(1, 0)) - p0;
    const QPointF pb = geometry.displayedToStored(QPointF(0, 1)) - p0;
    const std::ptrdiff_t across = channels;
    // Strides in elements: one stored pixel is channels elements, one stored line is width times
    // channels.
    const std::ptrdiff_t down = std::ptrdiff_t(pixels.width) * channels;
    const double zoom = geometry.zoom();
    const QPointF scroll = geometry.scroll();
    // When a displayed column step moves along stored x, columns follow stored columns. Otherwise
    // the image is turned a quarter, and displayed columns walk stored lines with stride `down`.
    if (std::abs(pa.x()) > 0.5) {
        columns_.build(mode, target.width, scroll.x(), zoom, p0.x(), pa.x(), pixels.width, across);
        rows_.build(mode, target.height, scroll.y(), zoom, p0.y(), pb.y(), pixels.height, down);
    } else {
        columns_.build(mode, target.width, scroll.x(), zoom, p0.y(), pa.y(), pixels.height, down);
        rows_.build(mode, target.height, scroll.y(), zoom, p0.x(), pb.x(), pixels.width, across);
    }

    const int bits = WindowLut::effectiveBitsStored(pixels);
    RowSource source;
    source.data = pixels.data;
    source.lut = lut_.table(pixels, display.windowWidth, display.windowLevel);
    source.columns = &columns_;
    source.rows = &rows_;
    source.width = target.width;
    // bits is at most 16 here, so the shift cannot overflow.
    source.mask = (1u << bits) - 1;
    source.signBit = pixels.isSigned ? (1 << (bits - 1)) : 0;
    const SpanKernel kernel = kernelFor(wide, channels, mode);

    // Example: a 256 by 256 target is exactly 65536 pixels and uses all threads; anything smaller
    // runs in one band.
    const int bands = qint64(target.width) * target.height >= PixelsWorthAThread ? threads_ : 1;
    // One scratch set per band, so concurrent bands never share working memory.
    std::vector<RowScratch> scratch(static_cast<std::size_t>(bands));
    for (RowScratch& band : scratch) {
        band.reciprocals.resize(std::size_t(columns_.widestSpan()) + 1);
        // Clamped at zero for an empty column range, where the difference can be zero or negative.
        band.sums.resize(std::size_t(std::max(0, columns_.highestIndex() - columns_.lowestIndex() + 1)));
    }
    const EdgeEnhancer enhancer(display.edgeStrength, EdgeEnhancer::radiusFor(display.edgeLength, zoom));
    // The output rectangle covered by the image; the enhancer limits itself to it.
    const QRect imageArea(columns_.first(), rows_.first(), columns_.last() - columns_.first(),
                          rows_.last() - rows_.first());

    if (!enhancer.isActive() || imageArea.isEmpty()) {
        // Grey into a grey target goes straight in; everything else passes
        // through a row buffer that stays in the cache while it is packed.
        const bool direct = target.format == RenderTarget::Grey8 && channels == 1;
        // No row buffers are allocated in direct mode, since rows are sampled straight into the
        // target.
        std::vector<std::vector<quint8>> buffers(std::size_t(direct ? 0 : bands),
                                                 std::vector<quint8>(std::size_t(target.width) * channels));
        ParallelRows::run(bands, target.height, [&](int band, int begin, int end) {
            for (int y = begin; y < end; ++y) {
                uchar* out = target.bits + y * target.bytesPerLine;
                // Each band uses only its own buffer and scratch, indexed by the band number
                // ParallelRows passes in.
                quint8* row = direct ? out : buffers[band].data();
                sampleRow(kernel, source, channels, y, row, scratch[band]);
                if (!direct)
                    packRow(row, channels, target.width, target.format, out);
            }
        });
        return geometry;
    }

    // The mask needs neighbouring rows, so the raster is sampled completely
    // before the enhanced rows are packed into the target.
    const qsizetype scratchLine = qsizetype(target.width) * channels;
    // scratch_ holds the full raster at target width, without the target's row padding, and is
    // kept between calls.
    scratch_.resize(std::size_t(scratchLine) * target.height);
    ParallelRows::run(bands, target.height, [&](int band, int begin, int end) {
        for (int y = begin; y < end; ++y)
            sampleRow(kernel, source, channels, y, scratch_.data() + y * scratchLine, scratch[band]);
    });
    // This second run starts only after the first one has returned, so every row the enhancer
    // reads is already sampled.
    ParallelRows::run(bands, target.height, [&](int, int begin, int end) {
        // The enhancer works on rows begin to end and hands each finished row to the callback,
        // which packs it into the target.
        enhancer.run(scratch_.data(), scratchLine, target.width, channels, imageArea, begin, end,
                     [&](int y, const quint8* row) {
                         packRow(row, channels, target.width, target.format, target.bits + y * target.bytesPerLine);
                     });
    });
    return geometry;
}

}  // namespace station
