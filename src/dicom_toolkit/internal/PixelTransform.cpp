/*
 * Maps displayed pixels back to stored ones and builds new stores from them. Orientation folds a
 * flip plus quarter turns into an integer affine map, and regionLoop uses it to sample a zoomed,
 * clipped rectangle of one frame; copyRegion and orient wrap that. The other functions work on
 * whole stores: the sample range, a histogram window with 0.5 % tails cut off, raw rectangle
 * copies, and a weighted grey. Templates let 8-bit and 16-bit data share each loop.
 */
#include "dicom_toolkit/internal/PixelTransform.h"

#include "core/StationError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace station::toolkit {

namespace {

// Undo the display steps one by one: the turns first (last applied), then the flip.
void displayedToStored(int width, int height, int rotation, int flip, int dx, int dy, int& sx, int& sy)
{
    int x = dx, y = dy;
    int currentWidth = (rotation & 1) ? height : width;
    int currentHeight = (rotation & 1) ? width : height;
    for (int turn = 0; turn < rotation; ++turn) {
        // A left turn sends (x, y) of a w-wide image to (y, w - 1 - x).
        const int previousWidth = currentHeight;
        // Undoes one left turn. Example: stored 4 wide and 3 high with one turn, displayed (0, 0)
        // gives (4 - 1 - 0, 0) = (3, 0), the stored top-right corner.
        const int px = previousWidth - 1 - y;
        const int py = x;
        x = px;
        y = py;
        currentHeight = currentWidth;
        currentWidth = previousWidth;
    }
    // The flip is undone last because it was applied first: bit 0 mirrors columns, bit 1 mirrors
    // rows.
    if (flip & 1)
        x = width - 1 - x;
    if (flip & 2)
        y = height - 1 - y;
    sx = x;
    sy = y;
}

template <class T>
long sampleAt(const T* row, int index, bool isSigned)
{
    // Wide signed samples are sign-extended through int16, so 0xFFFF counts as -1 in the means.
    if constexpr (std::is_same_v<T, std::uint16_t>)
        return isSigned ? long(std::int16_t(row[index])) : long(row[index]);
    else
        return long(row[index]);
}

template <class T>
void regionLoop(const PixelStore& source, int frame, const Orientation& o, int left, int top, double zoom,
                PixelStore& out)
{
    const T* src = reinterpret_cast<const T*>(source.frame(frame));
    T* dst = reinterpret_cast<T*>(out.frame(0));
    const int spp = source.samples();
    const int sw = source.width();
    const bool isSigned = source.isSigned();
    const int dw = o.displayedWidth(), dh = o.displayedHeight();
    const int ow = out.width(), oh = out.height();

    // Displayed columns [first, last) each output column covers; empty when outside.
    auto span = [&](int outIndex, int offset, int extent, int& first, int& last) {
        const double a = (offset + outIndex) / zoom;
        const double b = (offset + outIndex + 1) / zoom;
        if (zoom >= 1.0) {
            // Above zoom 1 the centre of the output pixel picks the displayed pixel: zoom 2,
            // offset 0, index 3 gives floor(3.5 / 2) = 1. At zoom 1 the index is used as it is,
            // with no rounding.
            first = zoom == 1.0 ? offset + outIndex : int(std::floor((offset + outIndex + 0.5) / zoom));
            last = first + 1;
        } else {
            // Below zoom 1 the span is [floor(a), floor(b)), never empty: zoom 0.5, index 0 gives
            // [0, 2), two pixels averaged.
            first = int(std::floor(a));
            last = std::max(first + 1, int(std::floor(b)));
        }
        // A span wholly outside becomes first == last and is filled with 0 below; a span partly
        // outside keeps only its inside part.
        first = std::clamp(first, 0, extent);
        last = std::clamp(last, 0, extent);
    };
    // Column spans depend only on ox, so they are computed once for all rows.
    std::vector<int> xFirst(ow), xLast(ow);
    for (int ox = 0; ox < ow; ++ox)
        span(ox, left, dw, xFirst[ox], xLast[ox]);

    for (int oy = 0; oy < oh; ++oy) {
        int yFirst, yLast;
        span(oy, top, dh, yFirst, yLast);
        T* outRow = dst + std::size_t(oy) * ow * spp;
        for (int ox = 0; ox < ow; ++ox) {
            T* outPixel = outRow + std::size_t(ox) * spp;
            if (yFirst >= yLast || xFirst[ox] >= xLast[ox]) {
                std::fill(outPixel, outPixel + spp, T(0));
                continue;
            }
            // A single covered pixel is copied as raw bytes, so zoom 1 reproduces the stored
            // samples exactly.
            if (yLast - yFirst == 1 && xLast[ox] - xFirst[ox] == 1) {
                int sx, sy;
                o.toStored(xFirst[ox], yFirst, sx, sy);
                std::memcpy(outPixel, src + (std::size_t(sy) * sw + sx) * spp, sizeof(T) * spp);
                continue;
            }
            for (int c = 0; c < spp; ++c) {
                long long sum = 0;
                for (int dy = yFirst; dy < yLast; ++dy)
                    for (int dx = xFirst[ox]; dx < xLast[ox]; ++dx) {
                        int sx, sy;
                        o.toStored(dx, dy, sx, sy);
                        sum += sampleAt(src + std::size_t(sy) * sw * spp, sx * spp + c, isSigned);
                    }
                const long long n = (long long)(yLast - yFirst) * (xLast[ox] - xFirst[ox]);
                // Rounded to nearest. Conversion to unsigned T is modulo, so a negative mean of
                // signed data is stored as its 16-bit two's-complement pattern.
                outPixel[c] = T(std::llround(double(sum) / double(n)));
            }
        }
    }
}

template <class T>
PixelRange rangeLoop(const T* values, std::size_t count)
{
    // Reads values[0], so count must be at least 1.
    T low = values[0], high = values[0];
    for (std::size_t i = 1; i < count; ++i) {
        low = std::min(low, values[i]);
        high = std::max(high, values[i]);
    }
    return {int(low), int(high)};
}

}  // namespace

Orientation::Orientation(int width, int height, int rotation, int flip)
{
    // Only the low two bits count: rotation 5 acts as 1.
    rotation &= 3;
    flip &= 3;
    displayedWidth_ = (rotation & 1) ? height : width;
    displayedHeight_ = (rotation & 1) ? width : height;
    // Flips and quarter turns are affine with unit steps, so the origin and its two neighbours fix
    // the whole map. Example: 4 x 3 stored with rotation 1 gives (0,0)→(3,0), (1,0)→(3,1) and
    // (0,1)→(2,0), so sx = 3 - dy and sy = dx.
    int ax, ay, bx, by;
    displayedToStored(width, height, rotation, flip, 0, 0, x0_, y0_);
    displayedToStored(width, height, rotation, flip, 1, 0, ax, ay);
    displayedToStored(width, height, rotation, flip, 0, 1, bx, by);
    xdx_ = ax - x0_;
    ydx_ = ay - y0_;
    xdy_ = bx - x0_;
    ydy_ = by - y0_;
}

int bitLength(unsigned value)
{
    int bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

PixelRange pixelRange(const PixelStore& pixels)
{
    if (pixels.isEmpty())
        return {};
    if (!pixels.isWide())
        return rangeLoop(pixels.data(), pixels.sampleCount());
    // Signed wide data is read as int16 so that negative values compare below positive ones.
    if (pixels.isSigned())
        return rangeLoop(reinterpret_cast<const std::int16_t*>(pixels.words()), pixels.sampleCount());
    return rangeLoop(pixels.words(), pixels.sampleCount());
}

WindowValues histogramWindow(const PixelStore& pixels)
{
    if (pixels.isEmpty())
        return {};
    const bool wide = pixels.isWide();
    // For signed data the uint16 cast below wraps, so stored -32768 falls in bin 0, -1 in bin
    // 32767 and 0 in bin 32768. Subtracting offset at the end restores the signed values.
    const int offset = wide && pixels.isSigned() ? 32768 : 0;
    std::vector<std::size_t> histogram(wide ? 65536 : 256, 0);
    const std::size_t n = pixels.sampleCount();
    if (wide) {
        const std::uint16_t* v = pixels.words();
        for (std::size_t i = 0; i < n; ++i)
            ++histogram[std::uint16_t(v[i] + offset)];
    } else {
        const std::uint8_t* v = pixels.data();
        for (std::size_t i = 0; i < n; ++i)
            ++histogram[v[i]];
    }
    const std::size_t tail = std::size_t(double(n) * 0.005);
    std::size_t seen = 0;
    int low = 0;
    // low stops at the first bin where the count from the bottom exceeds tail: bins of 3 and 4
    // with tail 5 give low 1. high comes the same way from the top and never passes low, so width
    // is at least 1.
    while (low < int(histogram.size()) - 1 && (seen += histogram[low]) <= tail)
        ++low;
    seen = 0;
    int high = int(histogram.size()) - 1;
    while (high > low && (seen += histogram[high]) <= tail)
        --high;
    low -= offset;
    high -= offset;
    const int width = high - low + 1;
    return {width, low + width / 2};
}

PixelStore copyRegion(const PixelStore& source, int frame, int rotation, int flip, int left, int top, int width,
                      int height, double zoom)
{
    if (source.isEmpty())
        throw StationError(StationError::InvalidCall, QStringLiteral("The image has no pixels to copy"));
    if (frame < 0 || frame >= source.frames())
        throw StationError(StationError::SubscriptOutOfRange,
                           QStringLiteral("Frame %1 does not exist (the image has %2)").arg(frame + 1).arg(source.frames()));
    // The negated test also rejects NaN.
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        throw StationError(StationError::InvalidCall, QStringLiteral("Invalid zoom %1").arg(zoom));
    PixelStore out(width, height, 1, source.samples(), source.bitsAllocated(), source.isSigned());
    out.setBitsStored(source.bitsStored());
    const Orientation o(source.width(), source.height(), rotation, flip);
    if (source.isWide())
        regionLoop<std::uint16_t>(source, frame, o, left, top, zoom, out);
    else
        regionLoop<std::uint8_t>(source, frame, o, left, top, zoom, out);
    return out;
}

PixelStore orient(const PixelStore& source, int rotation, int flip)
{
    const Orientation o(source.width(), source.height(), rotation, flip);
    PixelStore out(o.displayedWidth(), o.displayedHeight(), source.frames(), source.samples(),
                   source.bitsAllocated(), source.isSigned());
    out.setBitsStored(source.bitsStored());
    for (int f = 0; f < source.frames(); ++f) {
        // At zoom 1 over the whole displayed frame, each pixel is one raw copy, so every frame is
        // reoriented exactly.
        PixelStore one = copyRegion(source, f, rotation, flip, 0, 0, o.displayedWidth(), o.displayedHeight(), 1.0);
        std::memcpy(out.frame(f), one.data(), one.bytes());
    }
    return out;
}

void copyRectangle(PixelStore& target, int targetLeft, int targetTop, const PixelStore& source, int left, int top,
                   int width, int height)
{
    if (!target.sameFormat(source))
        throw StationError(StationError::TypeMismatch,
                           QStringLiteral("Pixel formats differ: cannot copy a rectangle between these images"));
    // Clip against the source, then against the target, moving both origins together.
    auto clip = [](int& start, int& other, int& extent, int limit) {
        if (start < 0) {
            extent += start;
            other -= start;
            start = 0;
        }
        extent = std::min(extent, limit - start);
    };
    clip(left, targetLeft, width, source.width());
    clip(top, targetTop, height, source.height());
    // The target pass moves the source origin forward only by what it takes from the width, so the
    // source bound found above still holds.
    clip(targetLeft, left, width, target.width());
    clip(targetTop, top, height, target.height());
    if (width <= 0 || height <= 0)
        return;
    const std::size_t pixelBytes = source.samples() * source.bytesPerSample();
    // Only frame 0 of each store is used. Each row needs its own copy because the two stores have
    // different row lengths.
    for (int y = 0; y < height; ++y)
        std::memcpy(target.frame(0) + (std::size_t(targetTop + y) * target.width() + targetLeft) * pixelBytes,
                    source.frame(0) + (std::size_t(top + y) * source.width() + left) * pixelBytes,
                    std::size_t(width) * pixelBytes);
}

namespace {
template <class T>
void weigh(const T* rgb, T* grey, std::size_t pixels)
{
    // The weights sum to 1000, and adding 500 rounds to nearest: (255, 0, 0) gives 76745 / 1000 =
    // 76. At 16 bits the largest sum, 65535000 + 500, fits in 32 bits.
    for (std::size_t i = 0; i < pixels; ++i)
        grey[i] = T((299u * rgb[3 * i] + 587u * rgb[3 * i + 1] + 114u * rgb[3 * i + 2] + 500u) / 1000u);
}
}  // namespace

PixelStore luminance(const PixelStore& colour)
{
    // Reads three samples a pixel from colour. The grey store is unsigned and keeps the colour
    // store's depth.
    PixelStore grey(colour.width(), colour.height(), colour.frames(), 1, colour.bitsAllocated());
    const std::size_t pixels = std::size_t(colour.width()) * colour.height() * colour.frames();
    if (colour.isWide())
        weigh(colour.words(), grey.words(), pixels);
    else
        weigh(colour.data(), grey.data(), pixels);
    grey.setBitsStored(colour.bitsStored());
    return grey;
}

}  // namespace station::toolkit
