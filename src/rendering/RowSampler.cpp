/*
 * Reads one output row of stored samples through the column and row sampling tables. The mode is
 * chosen once, in the constructor: the nearest stored pixel, the mean of the covered pixels, or
 * bilinear interpolation. Grey rows come out as stored values that serve as window-table indices,
 * and colour rows go through the table per channel into interleaved 8-bit RGB. Means and blends
 * work on sign-extended values and are masked back to the stored bits. Each thread passes its own
 * Scratch from makeScratch.
 */
#include "rendering/RowSampler.h"

#include "rendering/WindowLut.h"

#include <algorithm>
#include <cmath>

namespace station {

namespace {

using Source = RowSampler::Source;
using Scratch = RowSampler::Scratch;

// 2^32 / samples averaged, per column span width: one division per width and
// row instead of one per pixel.
void fillReciprocals(Scratch& scratch, int widestSpan, int rowCount)
{
    // Entry w is 2^32 / (w x rowCount), so a multiply and a 32-bit shift divide by the sample
    // count; e.g. w = 2 and rowCount = 2 give 2^30.
    for (int width = 1; width <= widestSpan; ++width)
        scratch.reciprocals[width] = quint64(std::llround(4294967296.0 / (double(width) * rowCount)));
}

// The rounded mean of count decoded samples, lifted by half the range while
// dividing so that the shift works on non-negative numbers.
inline int meanOf(qint64 sum, int count, quint64 reciprocal, int signBit)
{
    // E.g. signed 12-bit samples -3 and -1: lifted = -4 + 2 x 2048 = 4092, the reciprocal is 2^31,
    // the rounded product gives 2046, and 2046 - 2048 = -2.
    const quint64 lifted = quint64(sum + qint64(signBit) * count);
    return int((lifted * reciprocal + (quint64(1) << 31)) >> 32) - signBit;
}

template <class T>
void nearestGrey(const Source& s, int y, quint16* out, Scratch&)
{
    // The row table gives the stored offset of row y and the column table each column's offset
    // from it.
    const T* __restrict base = static_cast<const T*>(s.data) + s.rows->nearest()[y];
    const std::ptrdiff_t* __restrict offset = s.columns->nearest();
    const int last = s.columns->last();
    for (int x = s.columns->first(); x < last; ++x)
        out[x] = base[offset[x]];
}

// Area mean in two steps: the stored rows of the output row's span are summed
// into one line of column sums (a straight run through memory when the image
// is not turned), then each output pixel adds up its columns.
template <class T>
void areaGrey(const Source& s, int y, quint16* out, Scratch& scratch)
{
    const SamplingAxis& columns = *s.columns;
    // Every pixel of this output row averages width x rowCount samples.
    const int rowCount = s.rows->spanCount()[y];
    const std::ptrdiff_t rowStride = s.rows->stride();
    const std::ptrdiff_t columnStride = columns.stride();
    // sums[i] belongs to stored column lowest + i, covering every column any output pixel of the
    // row uses.
    const int lowest = columns.lowestIndex();
    const int count = columns.highestIndex() - lowest + 1;
    const T* base = static_cast<const T*>(s.data) + s.rows->spanStart()[y] + lowest * columnStride;
    qint32* __restrict sums = scratch.sums.data();
    const unsigned mask = s.mask;
    const unsigned signBit = unsigned(s.signBit);

    for (int r = 0; r < rowCount; ++r) {
        const T* __restrict p = base + r * rowStride;
        // Contiguous columns decode inline: mask to the stored bits, then xor and subtract the
        // sign bit; e.g. signed 12-bit 0xFFF gives 0x7FF - 0x800 = -1, and unsigned data has
        // signBit 0.
        if (columnStride == 1) {
            // The first row assigns, so the buffer needs no clearing between calls.
            if (r == 0) {
                for (int i = 0; i < count; ++i)
                    sums[i] = qint32(((unsigned(p[i]) & mask) ^ signBit) - signBit);
            } else {
                for (int i = 0; i < count; ++i)
                    sums[i] += qint32(((unsigned(p[i]) & mask) ^ signBit) - signBit);
            }
        } else {
            for (int i = 0; i < count; ++i)
                sums[i] = (r == 0 ? 0 : sums[i]) + s.decode(p[i * columnStride]);
        }
    }

    // Refilled on every row, because rowCount can differ from row to row.
    fillReciprocals(scratch, columns.widestSpan(), rowCount);
    const quint64* reciprocals = scratch.reciprocals.data();
    const int* spanIndex = columns.spanIndex();
    const int* spanCount = columns.spanCount();
    const int last = columns.last();
    for (int x = columns.first(); x < last; ++x) {
        const qint32* from = sums + (spanIndex[x] - lowest);
        const int width = spanCount[x];
        qint64 sum = from[0];
        for (int i = 1; i < width; ++i)
            sum += from[i];
        // Masking turns a negative mean into its two's-complement index; e.g. 12-bit -2 becomes
        // 0xFFE.
        out[x] = quint16(unsigned(meanOf(sum, width * rowCount, reciprocals[width], s.signBit)) & mask);
    }
}

template <class T>
void linearGrey(const Source& s, int y, quint16* out, Scratch&)
{
    constexpr int One = SamplingAxis::WeightOne;
    const SamplingAxis& columns = *s.columns;
    const T* top = static_cast<const T*>(s.data) + s.rows->lower()[y];
    const T* bottom = static_cast<const T*>(s.data) + s.rows->upper()[y];
    const int wy = s.rows->weight()[y];
    const int last = columns.last();
    for (int x = columns.first(); x < last; ++x) {
        const std::ptrdiff_t left = columns.lower()[x];
        const std::ptrdiff_t right = columns.upper()[x];
        const int wx = columns.weight()[x];
        const int upper = s.decode(top[left]) * (One - wx) + s.decode(top[right]) * wx;
        const int lower = s.decode(bottom[left]) * (One - wx) + s.decode(bottom[right]) * wx;
        // wx and wy are fixed-point weights out of One; the result carries both, so half of One x
        // One is added to round before the shift.
        out[x] = quint16(unsigned((upper * (One - wy) + lower * wy + One * One / 2) >> 14) & s.mask);
    }
}

template <class T>
void nearestColour(const Source& s, int y, const quint8* lut, quint8* out, Scratch&)
{
    const T* base = static_cast<const T*>(s.data) + s.rows->nearest()[y];
    const std::ptrdiff_t* offset = s.columns->nearest();
    const int last = s.columns->last();
    for (int x = s.columns->first(); x < last; ++x) {
        const T* p = base + offset[x];
        // Each of the pixel's three interleaved samples indexes the window table directly.
        out[3 * x] = lut[p[0]];
        out[3 * x + 1] = lut[p[1]];
        out[3 * x + 2] = lut[p[2]];
    }
}

template <class T>
void areaColour(const Source& s, int y, const quint8* lut, quint8* out, Scratch& scratch)
{
    const SamplingAxis& columns = *s.columns;
    const int rowCount = s.rows->spanCount()[y];
    const std::ptrdiff_t rowStride = s.rows->stride();
    const std::ptrdiff_t columnStride = columns.stride();
    const T* base = static_cast<const T*>(s.data) + s.rows->spanStart()[y];
    fillReciprocals(scratch, columns.widestSpan(), rowCount);
    const int last = columns.last();
    for (int x = columns.first(); x < last; ++x) {
        // Each output pixel sums its own width x rowCount block, three channels at once.
        const T* corner = base + columns.spanStart()[x];
        const int width = columns.spanCount()[x];
        qint64 sum[3] = {};
        for (int r = 0; r < rowCount; ++r) {
            const T* p = corner + r * rowStride;
            for (int i = 0; i < width; ++i, p += columnStride)
                for (int c = 0; c < 3; ++c)
                    sum[c] += s.decode(p[c]);
        }
        for (int c = 0; c < 3; ++c) {
            const int mean = meanOf(sum[c], width * rowCount, scratch.reciprocals[width], s.signBit);
            out[3 * x + c] = lut[unsigned(mean) & s.mask];
        }
    }
}

template <class T>
void linearColour(const Source& s, int y, const quint8* lut, quint8* out, Scratch&)
{
    constexpr int One = SamplingAxis::WeightOne;
    const SamplingAxis& columns = *s.columns;
    const T* top = static_cast<const T*>(s.data) + s.rows->lower()[y];
    const T* bottom = static_cast<const T*>(s.data) + s.rows->upper()[y];
    const int wy = s.rows->weight()[y];
    const int last = columns.last();
    for (int x = columns.first(); x < last; ++x) {
        const std::ptrdiff_t left = columns.lower()[x];
        const std::ptrdiff_t right = columns.upper()[x];
        const int wx = columns.weight()[x];
        for (int c = 0; c < 3; ++c) {
            const int upper = s.decode(top[left + c]) * (One - wx) + s.decode(top[right + c]) * wx;
            const int lower = s.decode(bottom[left + c]) * (One - wx) + s.decode(bottom[right + c]) * wx;
            // The blend is masked to the stored bits before it indexes the table.
            out[3 * x + c] = lut[unsigned((upper * (One - wy) + lower * wy + One * One / 2) >> 14) & s.mask];
        }
    }
}

}  // namespace

RowSampler::RowSampler(const ToolkitPixels& pixels, const SamplingAxis& columns, const SamplingAxis& rows)
{
    const int bits = WindowLut::effectiveBitsStored(pixels);
    source_.data = pixels.data;
    source_.columns = &columns;
    source_.rows = &rows;
    // E.g. 12 effective bits give mask 0xFFF and, for signed data, sign bit 0x800.
    source_.mask = (1u << bits) - 1;
    source_.signBit = pixels.isSigned ? (1 << (bits - 1)) : 0;

    // More than 8 allocated bits means 16-bit storage; the template argument sets the width of
    // each read.
    const bool wide = pixels.bitsAllocated > 8;
    // The mode comes from the column table; the renderer builds rows_ with the same mode.
    switch (columns.mode()) {
    case SamplingAxis::Area:
        grey_ = wide ? &areaGrey<quint16> : &areaGrey<quint8>;
        colour_ = wide ? &areaColour<quint16> : &areaColour<quint8>;
        break;
    case SamplingAxis::Linear:
        grey_ = wide ? &linearGrey<quint16> : &linearGrey<quint8>;
        colour_ = wide ? &linearColour<quint16> : &linearColour<quint8>;
        break;
    default:
        grey_ = wide ? &nearestGrey<quint16> : &nearestGrey<quint8>;
        colour_ = wide ? &nearestColour<quint16> : &nearestColour<quint8>;
        break;
    }
}

RowSampler::Scratch RowSampler::makeScratch() const
{
    Scratch scratch;
    const SamplingAxis& columns = *source_.columns;
    // Reciprocals are indexed by span width up to widestSpan; there is one sum per stored column
    // from lowest to highest, and none when that range is empty.
    scratch.reciprocals.resize(std::size_t(columns.widestSpan()) + 1);
    scratch.sums.resize(std::size_t(std::max(0, columns.highestIndex() - columns.lowestIndex() + 1)));
    return scratch;
}

void RowSampler::greyIndices(int y, quint16* out, Scratch& scratch) const
{
    // Only columns first to last - 1 are written; callers clear or ignore the rest.
    grey_(source_, y, out, scratch);
}

void RowSampler::colourRow(int y, const quint8* lut, quint8* out, Scratch& scratch) const
{
    colour_(source_, y, lut, out, scratch);
}

}  // namespace station
