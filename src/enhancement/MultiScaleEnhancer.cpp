/*
 * Implements the pyramid enhancement as a chain of plane operations. reduce builds G_1 .. G_levels
 * from the image, levelChange walks back up from the coarsest level carrying one accumulated
 * change plane, and a final fused pass adds band 0's boost and the expanded change to each source
 * pixel. Expansion is split into expandAcross, which widens a coarse plane horizontally into a
 * full-width, half-height temporary, and RowBlend, which interpolates vertically per row on the
 * fly. Each parallel pass writes only its own rows of its target plane.
 */
#include "enhancement/MultiScaleEnhancer.h"

#include "rendering/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace station {

namespace {

// Noise of a band relative to the band above it: the binomial reduction
// keeps sqrt(70 / 256) of white noise per axis.
constexpr float kNoisePerLevel = 70.0f / 256.0f;
// Median absolute deviation of Gaussian noise over its standard deviation.
constexpr double kMadPerDeviation = 0.6745;

// Row-major float buffer, zero-filled on construction; the residual step relies on a fresh Plane
// starting at zero.
struct Plane {
    Plane() = default;
    Plane(int w, int h) : width(w), height(h), values(std::size_t(w) * std::size_t(h), 0.0f) {}
    float* row(int y) { return values.data() + std::size_t(y) * std::size_t(width); }
    const float* row(int y) const { return values.data() + std::size_t(y) * std::size_t(width); }

    int width = 0;
    int height = 0;
    std::vector<float> values;
};

// Size after one reduction, rounding up: 5 gives 3 and 1 gives 1, so a plane never shrinks to
// zero.
int half(int n) { return (n + 1) / 2; }

// The boost a band amplitude gets (see the class comment).
struct BandBoost {
    float gainMinusOne;
    float threshold4;
    float limit;

    // Example with gain 1.6, T = 10 and limit 327.6 (0.08 x 4095): l = 10 gives 0.6 x 10 x 0.5 =
    // 3; l = 1000 gives about 600, clamped to 327.6. The sign of l is kept because l4 is always
    // non-negative.
    float operator()(float l) const
    {
        const float l4 = (l * l) * (l * l);
        const float added = gainMinusOne * l * l4 / (l4 + threshold4);
        return std::clamp(added, -limit, limit);
    }
};

// One reduction: 1-4-6-4-1 smoothing along both axes, every second sample
// kept, edges repeated. The source is the image (any sample type) or a level.
template <class S>
Plane reduce(const S* source, int width, int height, int threads)
{
    // Horizontal pass first, into a plane of reduced width but full height; the vertical pass then
    // reads it five rows at a time.
    const int w2 = half(width);
    Plane across(w2, height);
    ParallelRows::run(threads, height, [&](int, int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const S* s = source + std::size_t(y) * std::size_t(width);
            float* t = across.row(y);
            auto at = [&](int x) { return float(s[std::clamp(x, 0, width - 1)]); };
            int j = 0;
            // Three column ranges: this loop only lets j = 0 through (its x - 2 is negative), the
            // middle range reads source samples directly while x + 2 is inside the row, and the
            // tail clamps again. Example: width 7, w2 = 4: j = 0 clamped, j = 1 and 2 direct (x +
            // 2 = 4 and 6), j = 3 clamped since it reaches x = 7 and 8.
            for (; j < w2 && 2 * j - 2 < 0; ++j)
                t[j] = (at(2 * j - 2) + 4 * at(2 * j - 1) + 6 * at(2 * j) + 4 * at(2 * j + 1) + at(2 * j + 2)) / 16;
            for (; j < w2 && 2 * j + 2 < width; ++j) {
                const S* p = s + 2 * j;
                t[j] = (float(p[-2]) + 4 * float(p[-1]) + 6 * float(p[0]) + 4 * float(p[1]) + float(p[2])) *
                       (1.0f / 16);
            }
            for (; j < w2; ++j)
                t[j] = (at(2 * j - 2) + 4 * at(2 * j - 1) + 6 * at(2 * j) + 4 * at(2 * j + 1) + at(2 * j + 2)) / 16;
        }
    });
    Plane reduced(w2, half(height));
    ParallelRows::run(threads, reduced.height, [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const float* r[5];
            for (int t = 0; t < 5; ++t)
                r[t] = across.row(std::clamp(2 * i + t - 2, 0, height - 1));
            float* d = reduced.row(i);
            for (int j = 0; j < w2; ++j)
                d[j] = (r[0][j] + 4 * r[1][j] + 6 * r[2][j] + 4 * r[3][j] + r[4][j]) * (1.0f / 16);
        }
    });
    return reduced;
}

// The horizontal half of an expansion to the given width: even samples
// (c[j-1] + 6 c[j] + c[j+1]) / 8, odd ones (c[j] + c[j+1]) / 2.
Plane expandAcross(const Plane& coarse, int width, int threads)
{
    Plane wide(width, coarse.height);
    const int cw = coarse.width;
    ParallelRows::run(threads, coarse.height, [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const float* c = coarse.row(i);
            float* o = wide.row(i);
            // Coarse sample j lands on fine columns 2j and 2j + 1; the odd column is skipped when
            // an odd width leaves no room, so width 7 from cw 4 fills columns 0 .. 6.
            for (int j = 0; j < cw; ++j) {
                const float left = c[std::max(j - 1, 0)];
                const float right = c[std::min(j + 1, cw - 1)];
                o[2 * j] = (left + 6 * c[j] + right) * 0.125f;
                if (2 * j + 1 < width)
                    o[2 * j + 1] = (c[j] + right) * 0.5f;
            }
        }
    });
    return wide;
}

// The vertical half, for one fine row y: three rows of the horizontally
// expanded plane and their weights.
struct RowBlend {
    const float* a;
    const float* b;
    const float* c;
    float wa, wb, wc;

    // Even fine rows sit on coarse row y / 2 and take 1/8, 3/4, 1/8 of it and its neighbours; odd
    // rows lie between rows y / 2 and y / 2 + 1 and average them, the third pointer getting weight
    // 0. Rows past either edge repeat the edge row.
    RowBlend(const Plane& wide, int y)
    {
        const int i = y / 2;
        const int below = std::min(i + 1, wide.height - 1);
        if (y % 2 == 0) {
            a = wide.row(std::max(i - 1, 0));
            b = wide.row(i);
            c = wide.row(below);
            wa = 0.125f;
            wb = 0.75f;
            wc = 0.125f;
        } else {
            a = wide.row(i);
            b = wide.row(below);
            c = b;
            wa = 0.5f;
            wb = 0.5f;
            wc = 0.0f;
        }
    }
    float operator()(int x) const { return wa * a[x] + wb * b[x] + wc * c[x]; }
};

// D_k = boost(G_k - expand(G_k+1)) + expand(D_k+1): the change level k
// passes on to the level above it.
Plane levelChange(const Plane& level, const Plane& coarser, const Plane& coarserChange, const BandBoost& boost,
                  int threads)
{
    // Both the coarser level and the coarser change are widened to this level's width; their
    // vertical half comes per row through RowBlend.
    const Plane wideLevel = expandAcross(coarser, level.width, threads);
    const Plane wideChange = expandAcross(coarserChange, level.width, threads);
    Plane change(level.width, level.height);
    ParallelRows::run(threads, level.height, [&](int, int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const RowBlend g(wideLevel, y);
            const RowBlend d(wideChange, y);
            const float* l = level.row(y);
            float* o = change.row(y);
            for (int x = 0; x < level.width; ++x)
                o[x] = boost(l[x] - g(x)) + d(x);
        }
    });
    return change;
}

// Band 0's noise deviation from every eighth row and second column, leaving
// out samples at the ends of the range (collimated or saturated areas).
template <class S>
double noiseDeviation(const S* image, int width, int height, const Plane& wideLevel1, int maxValue)
{
    std::vector<float> magnitudes;
    magnitudes.reserve(std::size_t(height / 8 + 1) * std::size_t(width / 2 + 1));
    // Every eighth row and second column, so about one sample in sixteen enters the estimate.
    for (int y = 0; y < height; y += 8) {
        const RowBlend g(wideLevel1, y);
        const S* s = image + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; x += 2) {
            const int v = int(s[x]);
            // Samples at 0 or at maxValue are skipped; if all are, the deviation is 0 and every
            // threshold falls to the 1e-6 floor, so almost any amplitude gets nearly the full
            // gain.
            if (v <= 0 || v >= maxValue)
                continue;
            const float l = float(v) - g(x);
            magnitudes.push_back(l < 0 ? -l : l);
        }
    }
    if (magnitudes.empty())
        return 0;
    // nth_element finds the median without a full sort; for an even count it takes the upper of
    // the two middle elements.
    auto middle = magnitudes.begin() + std::ptrdiff_t(magnitudes.size() / 2);
    std::nth_element(magnitudes.begin(), middle, magnitudes.end());
    return double(*middle) / kMadPerDeviation;
}

}  // namespace

// A thread count of 0 or less means the ParallelRows default.
MultiScaleEnhancer::MultiScaleEnhancer(EnhancementSettings settings, int threads)
    : settings_(std::move(settings)), threads_(threads > 0 ? threads : ParallelRows::defaultThreads())
{
}

int MultiScaleEnhancer::levelsFor(int width, int height) const
{
    int possible = 0;
    // Counts sizes of 4 or more while halving the shorter side: 16 gives 16, 8, 4, so 3 levels; 3
    // gives 0 and the image is only copied.
    for (int size = std::min(width, height); size >= 4; size = half(size))
        ++possible;
    return std::min(settings_.bandCount(), possible);
}

MultiScaleEnhancer::Outcome MultiScaleEnhancer::run(const std::uint16_t* in, std::uint16_t* out, int width,
                                                    int height, int maxValue) const
{
    // maxValue is forced into the sample type's range, so 0 becomes 1 and 70000 becomes 65535.
    return enhance(in, out, width, height, std::clamp(maxValue, 1, 65535));
}

MultiScaleEnhancer::Outcome MultiScaleEnhancer::run(const std::uint8_t* in, std::uint8_t* out, int width, int height,
                                                    int maxValue) const
{
    return enhance(in, out, width, height, std::clamp(maxValue, 1, 255));
}

template <class Sample>
MultiScaleEnhancer::Outcome MultiScaleEnhancer::enhance(const Sample* in, Sample* out, int width, int height,
                                                        int maxValue) const
{
    Outcome outcome;
    if (width <= 0 || height <= 0)
        return outcome;
    const int levels = levelsFor(width, height);
    if (levels == 0) {
        // memmove tolerates overlapping buffers; when in and out are the same, nothing needs
        // copying.
        if (in != out)
            std::memmove(out, in, std::size_t(width) * std::size_t(height) * sizeof(Sample));
        return outcome;
    }
    outcome.levels = levels;

    // G_1 .. G_levels; G_0 is the image itself and is never copied.
    std::vector<Plane> pyramid(std::size_t(levels) + 1);
    // G_1 reads the image in its own sample type; every later level reduces floats.
    pyramid[1] = reduce(in, width, height, threads_);
    for (int k = 2; k <= levels; ++k)
        pyramid[k] = reduce(pyramid[k - 1].values.data(), pyramid[k - 1].width, pyramid[k - 1].height, threads_);

    const Plane wideLevel1 = expandAcross(pyramid[1], width, threads_);
    outcome.noiseDeviation = noiseDeviation(in, width, height, wideLevel1, maxValue);

    const float limit = float(settings_.limit * maxValue);
    auto boostOf = [&](int k) {
        // Band k's threshold shrinks by 70/256 per level: with noise 2 and a deviation of 10, T_0
        // = 20, T_1 is about 5.5 and T_2 about 1.5. gain(k + 1) maps the 0-based band to the
        // 1-based gain list.
        const float threshold = float(settings_.noise * outcome.noiseDeviation) * std::pow(kNoisePerLevel, float(k));
        // The small constant keeps 0 / 0 out of a noise-free band.
        return BandBoost{float(settings_.gain(k + 1) - 1.0), (threshold * threshold) * (threshold * threshold) + 1e-6f,
                         limit};
    };

    // The residual below the last band, scaled around its mean.
    Plane change(pyramid[levels].width, pyramid[levels].height);
    // With residual exactly 1 the coarsest change stays all zeros from Plane's constructor.
    // Example: residual 0.5 changes a pixel lying 100 above the mean by -50.
    if (settings_.residual != 1.0) {
        double sum = 0;
        for (float v : pyramid[levels].values)
            sum += v;
        const float mean = float(sum / double(pyramid[levels].values.size()));
        const float factor = float(settings_.residual - 1.0);
        for (std::size_t i = 0; i < change.values.size(); ++i)
            change.values[i] = factor * (pyramid[levels].values[i] - mean);
    }
    // Runs from the coarsest band to the finest above band 0, so each level's change already holds
    // every coarser level's. With levels = 1 the loop is skipped and band 0 receives only the
    // residual change.
    for (int k = levels - 1; k >= 1; --k)
        change = levelChange(pyramid[k], pyramid[k + 1], change, boostOf(k), threads_);

    // Band 0 at full resolution, fused with the rebuild and the clamp.
    const Plane wideChange = expandAcross(change, width, threads_);
    const BandBoost boost = boostOf(0);
    const float top = float(maxValue);
    // Each output pixel reads only the input pixel at the same place plus planes built beforehand,
    // which is what lets in and out be one buffer.
    ParallelRows::run(threads_, height, [&](int, int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const RowBlend g(wideLevel1, y);
            const RowBlend d(wideChange, y);
            const Sample* s = in + std::size_t(y) * std::size_t(width);
            Sample* o = out + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x) {
                const float v = float(s[x]);
                // Clamping before the cast keeps the sum inside the sample type; adding 0.5 and
                // truncating then rounds the non-negative result to the nearest integer.
                const float result = std::clamp(v + boost(v - g(x)) + d(x), 0.0f, top);
                o[x] = Sample(result + 0.5f);
            }
        }
    });
    return outcome;
}

}  // namespace station
