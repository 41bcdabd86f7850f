/*
 * Maps every raw sample value of an image format to an 8-bit grey and caches the result as a
 * table. `table` decodes each raw value (masked to bits stored, sign-extended when signed) and
 * passes it through the window line. The table is only rebuilt when the container size, bits
 * stored, signedness, width or level changes.
 */
#include "core/dicom_toolkit/WindowLut.h"

#include <algorithm>
#include <cstdlib>

namespace station {

namespace {

// The window line in the form offset + value x gradient, evaluated exactly as
// the reference DICOM renderer does (inverted: from white to black), so that
// both give the same grey steps.
struct WindowLine {
    double left;
    double right;
    double low;
    double high;
    double offset;
    double gradient;

    WindowLine(int width, int level)
    {
        // A negative width inverts the ramp: low is 255 and high is 0.
        const bool inverted = width < 0;
        low = inverted ? 255 : 0;
        high = inverted ? 0 : 255;
        const double range = high - low;
        // Width 0 counts as 1.
        const double w = std::max(1, std::abs(width));
        const double w1 = w - 1;
        const double c = level;
        left = c - 0.5 - w1 / 2;
        right = c - 0.5 + w1 / 2;
        // Example: width 256, level 128 gives w1 = 255, left = 0, right = 255, gradient 1, offset
        // 0, so value 100 maps to 100. For width 1, both stay 0 and left equals right, making a
        // hard step from low to high.
        offset = (w1 == 0) ? 0 : (high - ((c - 0.5) / w1 + 0.5) * range);
        gradient = (w1 == 0) ? 0 : range / w1;
    }

    quint8 operator()(double value) const
    {
        if (value <= left)
            return quint8(low);
        if (value > right)
            return quint8(high);
        // The cast truncates rather than rounds.
        return static_cast<quint8>(offset + value * gradient);
    }
};

}  // namespace

int WindowLut::effectiveBitsStored(const ToolkitPixels& format)
{
    const int allocated = format.bitsAllocated > 8 ? 16 : 8;
    // Bits stored of zero or wider than the container fall back to the whole container.
    return (format.bitsStored <= 0 || format.bitsStored > allocated) ? allocated : format.bitsStored;
}

int WindowLut::decode(unsigned raw, int bitsStored, bool isSigned)
{
    const unsigned mask = bitsStored >= 32 ? ~0u : ((1u << bitsStored) - 1);
    const unsigned value = raw & mask;
    // A set top stored bit makes the value negative: 12 bits with raw 0xFFF gives 4095 - 4096 =
    // -1.
    if (isSigned && bitsStored > 0 && (value >> (bitsStored - 1)) != 0)
        return static_cast<int>(value) - static_cast<int>(1u << bitsStored);
    return static_cast<int>(value);
}

quint8 WindowLut::displayValue(double sample, int width, int level)
{
    return WindowLine(width, level)(sample);
}

const quint8* WindowLut::table(const ToolkitPixels& format, int width, int level)
{
    const int allocated = format.bitsAllocated > 8 ? 16 : 8;
    const int stored = effectiveBitsStored(format);
    if (built_ && bitsAllocated_ == allocated && bitsStored_ == stored && signed_ == format.isSigned &&
        width_ == width && level_ == level)
        return table_.data();

    const WindowLine line(width, level);
    table_.resize(std::size_t(1) << allocated);
    const unsigned count = unsigned(table_.size());
    // Every raw container value gets an entry, including those with bits above bits stored set;
    // decode masks those bits away.
    for (unsigned raw = 0; raw < count; ++raw)
        table_[raw] = line(decode(raw, stored, format.isSigned));

    built_ = true;
    // Counts rebuilds; a cache hit leaves it unchanged.
    ++version_;
    bitsAllocated_ = allocated;
    bitsStored_ = stored;
    signed_ = format.isSigned;
    width_ = width;
    level_ = level;
    return table_.data();
}

}  // namespace station
