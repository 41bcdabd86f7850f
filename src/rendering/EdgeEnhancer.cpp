#include "rendering/EdgeEnhancer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace station {

namespace {

// Beyond these the result is saturated anyway; the radius limit keeps a
// column sum of 2r + 1 grey values within 16 bits.
constexpr double StrongestStrength = 64;
constexpr int WidestRadius = 127;

// Prefix sums of one line of column sums with each end repeated r times, so
// that the box at x is prefix[x + 2r + 1] - prefix[x] (per channel).
template <int C>
void prefixOfPadded(const quint16* __restrict columns, int length, int r, quint32* __restrict prefix)
{
    for (int c = 0; c < C; ++c)
        prefix[c] = 0;
    quint32* p = prefix + C;
    for (int k = 0; k < r; ++k, p += C)
        for (int c = 0; c < C; ++c)
            p[c] = p[c - C] + columns[c];
    for (int k = 0; k < length; ++k, p += C)
        for (int c = 0; c < C; ++c)
            p[c] = p[c - C] + columns[k * C + c];
    const quint16* lastColumn = columns + (length - 1) * C;
    for (int k = 0; k < r; ++k, p += C)
        for (int c = 0; c < C; ++c)
            p[c] = p[c - C] + lastColumn[c];
}

// value + strength x (value - box mean), rounded and held to 0..255.
void sharpen(const quint8* __restrict centre, const quint32* __restrict boxLow, const quint32* __restrict boxHigh,
             quint8* __restrict target, int count, float strength, float inverse)
{
    for (int i = 0; i < count; ++i) {
        const float value = float(centre[i]);
        const float mean = float(qint32(boxHigh[i] - boxLow[i])) * inverse;
        float enhanced = value + strength * (value - mean) + 0.5f;
        enhanced = enhanced < 0.0f ? 0.0f : enhanced;
        enhanced = enhanced > 255.0f ? 255.0f : enhanced;
        target[i] = quint8(qint32(enhanced));
    }
}

}  // namespace

EdgeEnhancer::EdgeEnhancer(double strength, int radius)
    : radius_(std::clamp(radius, 0, WidestRadius)),
      strength_(std::isfinite(strength) ? float(std::clamp(strength, -1.0, StrongestStrength)) : 0.0f)
{
}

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
    const int length = x1 - x0;
    const int span = length * channels;
    const int boxSpan = (2 * r + 1) * channels;
    auto rowAt = [&](int y) { return raster + qsizetype(std::clamp(y, y0, y1 - 1)) * bytesPerLine + x0 * channels; };

    // Sums over 2r + 1 rows of one column; at most 255 x 255, so 16 bits do
    // and the running update may wrap in between.
    std::vector<quint16> columnSums(std::size_t(span), 0);
    // Prefix sums of the column sums, the row's ends repeated r times: the
    // box at x is prefix[x + 2r + 1] - prefix[x], per channel.
    std::vector<quint32> prefix(std::size_t(span + 2 * r * channels + channels), 0);
    const float inverse = 1.0f / float((2 * r + 1) * (2 * r + 1));
    const float strength = strength_;
    bool primed = false;

    for (int y = rowBegin; y < rowEnd; ++y) {
        const quint8* source = raster + y * bytesPerLine;
        if (y < y0 || y >= y1) {
            deliver(y, source);
            continue;
        }
        if (!primed) {
            for (int k = y - r; k <= y + r; ++k) {
                const quint8* row = rowAt(k);
                for (int i = 0; i < span; ++i)
                    columnSums[i] = quint16(columnSums[i] + row[i]);
            }
            primed = true;
        }

        if (channels == 3)
            prefixOfPadded<3>(columnSums.data(), length, r, prefix.data());
        else
            prefixOfPadded<1>(columnSums.data(), length, r, prefix.data());

        std::memcpy(out.data(), source, std::size_t(width) * channels);
        sharpen(source + x0 * channels, prefix.data(), prefix.data() + boxSpan, out.data() + x0 * channels, span,
                strength, inverse);
        deliver(y, out.data());

        if (y + 1 < rowEnd) {
            const quint8* entering = rowAt(y + r + 1);
            const quint8* leaving = rowAt(y - r);
            for (int i = 0; i < span; ++i)
                columnSums[i] = quint16(columnSums[i] + entering[i] - leaving[i]);
        }
    }
}

}  // namespace station
