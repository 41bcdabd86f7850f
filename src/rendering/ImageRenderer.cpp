/*
 * Turns a frame's stored samples into a panel raster in stages. The per-axis tables columns_ and
 * rows_ map each output column and row to stored offsets, a RowSampler reads stored values through
 * them, and the window table turns those values into 8-bit grey or colour. A grey image keeps its
 * sampled values in indices_, keyed by SampleKey, so a call with a matching key only redoes the
 * table look-up. Rows are split into bands on ParallelRows threads, and an active edge enhancer
 * runs as a second pass over a scratch raster before packing into the target's format.
 */
#include "rendering/ImageRenderer.h"

#include "rendering/EdgeEnhancer.h"
#include "rendering/ParallelRows.h"
#include "rendering/RowSampler.h"

#include <cmath>
#include <cstring>

namespace station {

namespace {

// Below this many output pixels a second thread costs more than it saves.
constexpr qint64 PixelsWorthAThread = 1 << 16;
// Alpha 0xFF with zero colour in the Rgb32 layout; OR-ing in a grey times 0x010101 gives an opaque
// grey word.
constexpr quint32 OpaqueBlack = 0xFF000000u;

// Blackens pixels [from, to) of one row, counting words for Rgb32 and bytes for Grey8; an empty or
// reversed span does nothing.
void blackRow(uchar* out, int from, int to, RenderTarget::Format format)
{
    if (to <= from)
        return;
    if (format == RenderTarget::Rgb32)
        std::fill(reinterpret_cast<quint32*>(out) + from, reinterpret_cast<quint32*>(out) + to, OpaqueBlack);
    else
        std::memset(out + from, 0, std::size_t(to - from));
}

// Used when the pixels cannot be drawn at all.
void fillBlack(const RenderTarget& target)
{
    for (int y = 0; y < target.height; ++y)
        blackRow(target.bits + y * target.bytesPerLine, 0, target.width, target.format);
}

// A grey row into the target's format.
void packGrey(const quint8* in, int width, RenderTarget::Format format, uchar* out)
{
    if (format == RenderTarget::Grey8) {
        // memcpy must not be given the same range as source and target, so a row already in place
        // is left as it is.
        if (in != out)
            std::memcpy(out, in, std::size_t(width));
        return;
    }
    quint32* words = reinterpret_cast<quint32*>(out);
    // Multiplying by 0x010101 copies the grey byte into the red, green and blue bytes; e.g. 0x80
    // becomes 0xFF808080.
    for (int x = 0; x < width; ++x)
        words[x] = OpaqueBlack | (quint32(in[x]) * 0x010101u);
}

// An RGB row into the target's format (grey targets take the luminance).
void packColour(const quint8* in, int width, RenderTarget::Format format, uchar* out)
{
    if (format == RenderTarget::Grey8) {
        for (int x = 0; x < width; ++x) {
            const quint8* p = in + 3 * x;
            // Integer luminance with weights summing to 256, plus 128 before the shift to round;
            // white gives (256 x 255 + 128) >> 8 = 255.
            out[x] = quint8((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
        }
        return;
    }
    quint32* words = reinterpret_cast<quint32*>(out);
    for (int x = 0; x < width; ++x) {
        const quint8* p = in + 3 * x;
        // Channel 0 goes to the red byte, 1 to green, 2 to blue, as in 0xFFRRGGBB.
        words[x] = OpaqueBlack | (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2];
    }
}

// The same loop serves the byte table for grey output and the word table for Rgb32; only columns
// [from, to) are written.
template <class Out>
void lookUp(const quint16* __restrict indices, const Out* __restrict table, Out* __restrict out, int from, int to)
{
    for (int x = from; x < to; ++x)
        out[x] = table[indices[x]];
}

}  // namespace

ImageRenderer::ImageRenderer() : threads_(ParallelRows::defaultThreads()) {}

SamplingAxis::Mode ImageRenderer::samplingFor(const ToolkitDisplay& display, double zoom)
{
    // A zoom within 1e-9 of 1 counts as 1:1, so rounding in the zoom does not switch the sampling
    // to Area or Linear.
    constexpr double Tolerance = 1e-9;
    // Reduction follows the first quality value; e.g. zoom 0.5 with quality 2 takes the Area mean,
    // quality 1 the nearest pixel.
    if (zoom < 1 - Tolerance)
        return display.renderQuality <= 1 ? SamplingAxis::Nearest : SamplingAxis::Area;
    if (zoom > 1 + Tolerance)
        return display.renderQualitySecond <= 1 ? SamplingAxis::Nearest : SamplingAxis::Linear;
    return SamplingAxis::Nearest;
}

std::vector<quint8> ImageRenderer::renderGrey(const ToolkitPixels& pixels, const ToolkitDisplay& display, QSize panel)
{
    // A negative size becomes zero, so the target is empty and render draws nothing.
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
    // The geometry is computed first so that every return, early ones included, hands it back.
    const ViewGeometry geometry(QSize(pixels.width, pixels.height), display, QSize(target.width, target.height));
    if (target.isEmpty())
        return geometry;
    if (pixels.isEmpty() || (pixels.samplesPerPixel != 1 && pixels.samplesPerPixel != 3)) {
        fillBlack(target);
        return geometry;
    }

    const SamplingAxis::Mode mode = samplingFor(display, geometry.zoom());
    const double zoom = geometry.zoom();
    const QPointF scroll = geometry.scroll();
    // The window width and level are not in the key, so a change of window alone keeps indices_.
    const SampleKey key{.pixels = pixels,
                        .panelWidth = target.width,
                        .panelHeight = target.height,
                        .zoom = zoom,
                        .scrollX = scroll.x(),
                        .scrollY = scroll.y(),
                        .rotation = geometry.rotation(),
                        .flip = geometry.flip(),
                        .mode = int(mode),
                        .generation = generation_};
    const bool grey = pixels.samplesPerPixel == 1;
    // Only grey samples are kept; colour rows are windowed while they are sampled, so nothing of
    // them can be reused.
    const bool keep = grey && haveSamples_ && key == sampled_;

    if (!keep) {
        // The stored point of displayed point (a, b) is p0 + a x pa + b x pb,
        // with pa and pb unit steps along one stored axis each.
        const QPointF p0 = geometry.displayedToStored(QPointF(0, 0));
        const QPointF pa = geometry.displayedToStored(QPointF(1, 0)) - p0;
        const QPointF pb = geometry.displayedToStored(QPointF(0, 1)) - p0;
        const std::ptrdiff_t across = pixels.samplesPerPixel;
        const std::ptrdiff_t down = std::ptrdiff_t(pixels.width) * pixels.samplesPerPixel;
        // When a step right on screen moves along the stored x axis, output columns follow stored
        // columns (stride one pixel) and output rows follow stored lines; otherwise a quarter turn
        // swaps the axes and each table walks the other stored axis.
        if (std::abs(pa.x()) > 0.5) {
            columns_.build(mode, target.width, scroll.x(), zoom, p0.x(), pa.x(), pixels.width, across);
            rows_.build(mode, target.height, scroll.y(), zoom, p0.y(), pb.y(), pixels.height, down);
        } else {
            columns_.build(mode, target.width, scroll.x(), zoom, p0.y(), pa.y(), pixels.height, down);
            rows_.build(mode, target.height, scroll.y(), zoom, p0.x(), pb.x(), pixels.width, across);
        }
    }

    // E.g. 256 x 256 = 65536 pixels reaches the threshold and uses threads_ bands, while 255 x 256
    // draws on one thread.
    const int bands = qint64(target.width) * target.height >= PixelsWorthAThread ? threads_ : 1;
    const quint8* lut = lut_.table(pixels, display.windowWidth, display.windowLevel);
    if (grey) {
        if (!keep) {
            // Cleared before resampling so that, if a resize throws, the old key does not vouch
            // for half-written indices; the key is stored only after the full pass.
            haveSamples_ = false;
            sampleGrey(pixels, target.width, target.height, bands);
            sampled_ = key;
            haveSamples_ = true;
        }
        drawGrey(display, lut, target, bands, zoom);
    } else {
        // The colour pass rebuilt columns_ and rows_ for this image, so kept grey indices would no
        // longer match those tables.
        haveSamples_ = false;
        drawColour(pixels, display, lut, target, bands, zoom);
    }
    return geometry;
}

void ImageRenderer::sampleGrey(const ToolkitPixels& pixels, int width, int height, int bands)
{
    // Only the image's rows and columns of indices_ are written; drawGrey reads no other entries.
    indices_.resize(std::size_t(width) * height);
    const RowSampler sampler(pixels, columns_, rows_);
    // One scratch per band, so threads share no sums or reciprocals; everything is allocated
    // before the threads start, because band work must not throw.
    std::vector<RowSampler::Scratch> scratch(static_cast<std::size_t>(bands), sampler.makeScratch());
    const int first = rows_.first();
    // Bands split only the image's rows, offset by rows_.first(); e.g. rows 10 to 109 over 4 bands
    // start at 10, 35, 60 and 85.
    ParallelRows::run(bands, rows_.last() - first, [&](int band, int begin, int end) {
        for (int y = first + begin; y < first + end; ++y)
            sampler.greyIndices(y, indices_.data() + std::size_t(y) * width, scratch[band]);
    });
}

const quint32* ImageRenderer::wordTable(const quint8* lut)
{
    // The word copy of the window table is rebuilt only when the table's version or size differs
    // from the last build.
    if (wordLutVersion_ != lut_.version() || int(wordLut_.size()) != lut_.size()) {
        wordLut_.resize(std::size_t(lut_.size()));
        for (std::size_t i = 0; i < wordLut_.size(); ++i)
            wordLut_[i] = OpaqueBlack | (quint32(lut[i]) * 0x010101u);
        wordLutVersion_ = lut_.version();
    }
    return wordLut_.data();
}

void ImageRenderer::drawGrey(const ToolkitDisplay& display, const quint8* lut, const RenderTarget& target, int bands,
                             double zoom)
{
    const int width = target.width;
    const int first = columns_.first();
    const int last = columns_.last();
    const EdgeEnhancer enhancer(display.edgeStrength, EdgeEnhancer::radiusFor(display.edgeLength, zoom));
    // The image's rectangle on the panel; the enhancer keeps its box inside it, so the black
    // around the image does not bleed in.
    const QRect area(first, rows_.first(), last - first, rows_.last() - rows_.first());
    const bool enhance = enhancer.isActive() && !area.isEmpty();

    // The window: one look-up per image pixel, into the target or, when the
    // mask needs whole neighbourhoods, into a grey raster first.
    RenderTarget windowed = target;
    // The box of a row reads rows that other bands write, so the windowed image goes to a packed
    // grey scratch first and is enhanced only after every band has joined.
    if (enhance) {
        scratch_.resize(std::size_t(width) * target.height);
        windowed.bits = scratch_.data();
        windowed.bytesPerLine = width;
        windowed.format = RenderTarget::Grey8;
    }
    // Rgb32 output takes the word table directly; a grey target or the grey scratch takes the byte
    // table.
    const quint32* words = windowed.format == RenderTarget::Rgb32 ? wordTable(lut) : nullptr;
    ParallelRows::run(bands, target.height, [&](int, int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uchar* out = windowed.bits + y * windowed.bytesPerLine;
            if (y < rows_.first() || y >= rows_.last() || area.isEmpty()) {
                blackRow(out, 0, width, windowed.format);
                continue;
            }
            blackRow(out, 0, first, windowed.format);
            blackRow(out, last, width, windowed.format);
            const quint16* indices = indices_.data() + std::size_t(y) * width;
            if (words)
                lookUp(indices, words, reinterpret_cast<quint32*>(out), first, last);
            else
                lookUp(indices, lut, out, first, last);
        }
    });
    if (!enhance)
        return;

    // Each band enhances its own rows while reading the complete scratch; stride and width are
    // both the panel width, since scratch rows are packed.
    ParallelRows::run(bands, target.height, [&](int, int begin, int end) {
        enhancer.run(scratch_.data(), width, width, 1, area, begin, end, [&](int y, const quint8* row) {
            packGrey(row, width, target.format, target.bits + y * target.bytesPerLine);
        });
    });
}

void ImageRenderer::drawColour(const ToolkitPixels& pixels, const ToolkitDisplay& display, const quint8* lut,
                               const RenderTarget& target, int bands, double zoom)
{
    const int width = target.width;
    const std::size_t line = std::size_t(width) * 3;
    const RowSampler sampler(pixels, columns_, rows_);
    std::vector<RowSampler::Scratch> scratch(static_cast<std::size_t>(bands), sampler.makeScratch());
    const EdgeEnhancer enhancer(display.edgeStrength, EdgeEnhancer::radiusFor(display.edgeLength, zoom));
    const QRect area(columns_.first(), rows_.first(), columns_.last() - columns_.first(),
                     rows_.last() - rows_.first());
    const bool enhance = enhancer.isActive() && !area.isEmpty();

    // The row is cleared first so the background stays black; colourRow writes only the image's
    // columns.
    auto sample = [&](int y, quint8* rgb, RowSampler::Scratch& work) {
        std::memset(rgb, 0, line);
        if (y >= rows_.first() && y < rows_.last() && !area.isEmpty())
            sampler.colourRow(y, lut, rgb, work);
    };
    // Without enhancement each band samples into its own line buffer and packs it straight into
    // the target, so no full-size scratch is needed.
    if (!enhance) {
        std::vector<std::vector<quint8>> buffers(static_cast<std::size_t>(bands), std::vector<quint8>(line));
        ParallelRows::run(bands, target.height, [&](int band, int begin, int end) {
            for (int y = begin; y < end; ++y) {
                sample(y, buffers[band].data(), scratch[band]);
                packColour(buffers[band].data(), width, target.format, target.bits + y * target.bytesPerLine);
            }
        });
        return;
    }
    // With enhancement the whole panel is sampled into scratch_ as packed RGB, 3 bytes a pixel,
    // before any box reads it.
    scratch_.resize(line * target.height);
    ParallelRows::run(bands, target.height, [&](int band, int begin, int end) {
        for (int y = begin; y < end; ++y)
            sample(y, scratch_.data() + line * y, scratch[band]);
    });
    ParallelRows::run(bands, target.height, [&](int, int begin, int end) {
        enhancer.run(scratch_.data(), qsizetype(line), width, 3, area, begin, end, [&](int y, const quint8* row) {
            packColour(row, width, target.format, target.bits + y * target.bytesPerLine);
        });
    });
}

}  // namespace station
