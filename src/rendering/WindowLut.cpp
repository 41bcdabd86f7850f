#include "rendering/WindowLut.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
        const bool inverted = width < 0;
        low = inverted ? 255 : 0;
        high = inverted ? 0 : 255;
        const double range = high - low;
        const double w = std::max(1.0, std::abs(double(width)));
        const double w1 = w - 1;
        const double c = level;
        left = c - 0.5 - w1 / 2;
        right = c - 0.5 + w1 / 2;
        offset = (w1 == 0) ? 0 : (high - ((c - 0.5) / w1 + 0.5) * range);
        gradient = (w1 == 0) ? 0 : range / w1;
    }

    // Entries for the consecutive values first .. first + count - 1: black
    // and white runs filled, only the line in between computed.
    void fill(quint8* out, int first, int count) const
    {
        const int last = first + count - 1;
        // Clamped as reals: a far-off level must not overflow the conversion.
        const int blackEnd = int(std::clamp(std::floor(left), double(first - 1), double(last)));  // values <= left
        const int whiteStart = int(std::clamp(std::floor(right) + 1, double(first), double(last + 1)));  // > right
        std::memset(out, int(low), std::size_t(blackEnd - first + 1));
        for (int v = blackEnd + 1; v < whiteStart; ++v)
            out[v - first] = (*this)(v);
        std::memset(out + (whiteStart - first), int(high), std::size_t(last + 1 - whiteStart));
    }

    quint8 operator()(double value) const
    {
        if (value <= left)
            return quint8(low);
        if (value > right)
            return quint8(high);
        return static_cast<quint8>(offset + value * gradient);
    }
};

}  // namespace

int WindowLut::effectiveBitsStored(const ToolkitPixels& format)
{
    const int allocated = format.bitsAllocated > 8 ? 16 : 8;
    return (format.bitsStored <= 0 || format.bitsStored > allocated) ? allocated : format.bitsStored;
}

int WindowLut::decode(unsigned raw, int bitsStored, bool isSigned)
{
    const unsigned mask = bitsStored >= 32 ? ~0u : ((1u << bitsStored) - 1);
    const unsigned value = raw & mask;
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

    // One block of 2^stored entries, then copies of it for the unused high
    // bits. Within the block only the values inside the window are computed.
    const WindowLine line(width, level);
    table_.resize(std::size_t(1) << allocated);
    const int block = 1 << stored;
    if (format.isSigned) {
        line.fill(table_.data(), 0, block / 2);                   // raw 0 .. 2^(n-1) - 1: v = raw
        line.fill(table_.data() + block / 2, -block / 2, block / 2);  // the upper half: v = raw - 2^n
    } else {
        line.fill(table_.data(), 0, block);
    }
    for (std::size_t at = std::size_t(block); at < table_.size(); at += std::size_t(block))
        std::memcpy(table_.data() + at, table_.data(), std::size_t(block));

    built_ = true;
    ++version_;
    bitsAllocated_ = allocated;
    bitsStored_ = stored;
    signed_ = format.isSigned;
    width_ = width;
    level_ = level;
    return table_.data();
}

}  // namespace station
