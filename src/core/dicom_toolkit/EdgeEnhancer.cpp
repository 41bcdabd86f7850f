/*
 * Sharpens a rectangle of a raster row by row: each pixel moves away from the mean of the
 * (2r+1)×(2r+1) box around it, scaled by the strength. Rows are handed one by one to the deliver
 * callback, and rows outside the area, or every row when the enhancer is inactive, go out
 * untouched. Per-column sums over the box's rows are slid down one row per step, and a box sum is
 * slid across each row, so the work per pixel does not grow with the radius.
 */
#include "core/dicom_toolkit/EdgeEnhancer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace station {

namespace {

// Beyond these the result is saturated anyway; the limits keep the fixed-point
// sums inside 32 bits.
constexpr double StrongestStrength = 64;
constexpr int WidestRadius = 127;

}  // namespace

EdgeEnhancer::EdgeEnhancer(double strength, int radius)
    : radius_(std::clamp(radius, 0, WidestRadius)),
      strengthFixed_(std::isfinite(strength)
                         ? int(std::lround(std::clamp(strength, -1.0, StrongestStrength) * 256))
                         : 0)
{
}

// The box spans about one zoomed edge: length 3 at zoom 2 gives side 6, and lround(2.5) gives
// radius 3, clamped to 1..127.
int EdgeEnhancer::radiusFor(int edgeLength, double zoom)
{
    if (edgeLength < 2 || !std::isfinite(zoom) || zoom <= 0)
        return 0;
    const double side = edgeLength * zoom;
    return std::clamp(int(std::lround((side - 1) / 2)), 1, WidestRadius);
}

void EdgeEnhancer::run(const quint8* raster, qsizetype bytesPerLine, int width, int channels, const QRect& area,
                       int rowBegin, int rowEnd, const std::function<void(int, const quint8*)>& deliver) const
{
    // Only the columns are clipped to 0..width-1; the rows keep the area's own top and height.
    const QRect inside = area.intersected(QRect(0, area.top(), width, area.height()));
    std::vector<quint8> out(std::size_t(width) * channels);
    if (!isActive() || inside.isEmpty()) {
        for (int y = rowBegin; y < rowEnd; ++y)
            deliver(y, raster + y * bytesPerLine);
        return;
    }

    const int r = radius_;
    const int x0 = inside.left();
    const int x1 = inside.right() + 1;
    const int y0 = inside.top();
    const int y1 = inside.bottom() + 1;
    const int span = (x1 - x0) * channels;
    // Rows above or below the area are clamped to its edge rows, so the box repeats the edge row
    // there.
    auto rowAt = [&](int y) { return raster + qsizetype(std::clamp(y, y0, y1 - 1)) * bytesPerLine + x0 * channels; };

    // Box mean with 4 fractional bits through a 32-bit fixed-point inverse.
    const int n = (2 * r + 1) * (2 * r + 1);
    // box*inverse>>32 equals box*16/n, with 2^31 added for rounding: r=1 gives n=9, and box 900
    // gives mean16 1600, a mean of 100.
    const quint64 inverse = quint64(std::llround(68719476736.0 / n));  // 2^36 / n

    std::vector<quint32> columnSums(std::size_t(span), 0);
    // Column sums padded by r pixels of repeated edge on both sides, and one
    // spare entry that the last slide of the box reads.
    std::vector<quint32> padded(std::size_t(span + (2 * r + 1) * channels), 0);
    bool primed = false;

    for (int y = rowBegin; y < rowEnd; ++y) {
        const quint8* source = raster + y * bytesPerLine;
        if (y < y0 || y >= y1) {
            deliver(y, source);
            continue;
        }
        // Only the first row inside the area sums its 2r+1 rows in full; later rows are updated by
        // the slide at the end of the loop.
        if (!primed) {
            std::fill(columnSums.begin(), columnSums.end(), 0);
            for (int k = y - r; k <= y + r; ++k) {
                const quint8* row = rowAt(k);
                for (int i = 0; i < span; ++i)
                    columnSums[i] += row[i];
            }
            primed = true;
        }

        for (int c = 0; c < channels; ++c) {
            for (int p = 0; p < r; ++p) {
                // The first and last column sums are repeated r times on each side, so the box at
                // the area's edges sees repeated edge pixels.
                padded[p * channels + c] = columnSums[c];
                padded[(r + (x1 - x0) + p) * channels + c] = columnSums[span - channels + c];
            }
        }
        std::memcpy(padded.data() + r * channels, columnSums.data(), sizeof(quint32) * span);

        // out starts as a copy of the whole source row, so pixels outside x0..x1 go out unchanged.
        std::memcpy(out.data(), source, std::size_t(width) * channels);
        quint8* target = out.data() + x0 * channels;
        const quint8* centre = source + x0 * channels;
        for (int c = 0; c < channels; ++c) {
            quint32 box = 0;
            for (int p = 0; p <= 2 * r; ++p)
                box += padded[p * channels + c];
            for (int x = 0; x < x1 - x0; ++x) {
                const int i = x * channels + c;
                const int value = centre[i];
                const int mean16 = int((box * inverse + (quint64(1) << 31)) >> 32);
                const int detail16 = value * 16 - mean16;
                // detail16 is in 1/16 units and strengthFixed_ in 1/256 units, so
                // (detail16*strengthFixed_+2048)>>12 rounds to whole levels: value 120, mean 100
                // and strength 0.5 give 320*128=40960, then 10, so the result is 130 before
                // clamping.
                const int enhanced = value + ((detail16 * strengthFixed_ + 2048) >> 12);
                target[i] = quint8(std::clamp(enhanced, 0, 255));
                // The box slides one pixel right; on the last pixel it reads the spare padded
                // entry.
                box += padded[(x + 2 * r + 1) * channels + c];
                box -= padded[x * channels + c];
            }
        }
        // The same out buffer is overwritten for the next row.
        deliver(y, out.data());

        // The column sums move down a row: row y+r+1 enters and row y-r leaves, both clamped to
        // the area. Unsigned wraparound cancels because every sum stays non-negative.
        if (y + 1 < rowEnd) {
            const quint8* entering = rowAt(y + r + 1);
            const quint8* leaving = rowAt(y - r);
            for (int i = 0; i < span; ++i)
                columnSums[i] += quint32(entering[i]) - quint32(leaving[i]);
        }
    }
}

}  // namespace station
