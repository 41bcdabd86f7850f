#pragma once

#include "enhancement/EnhancementSettings.h"

#include <cstdint>

namespace station {

// Multi-scale contrast and edge enhancement of a grey radiograph: a Laplacian
// pyramid (Burt and Adelson, binomial 1-4-6-4-1 kernel) whose bands are
// boosted each by its own gain and put back together.
//
// Band k is L_k = G_k - expand(G_k+1), G_0 being the image and G_k+1 the
// reduced G_k. Each band gets
//     added_k = clamp((gain_k - 1) * L * L^4 / (L^4 + T_k^4), -C, C)
// The factor L^4 / (L^4 + T_k^4) is the noise-aware limit: an amplitude at
// the noise threshold T_k gets half the boost, one of a third of it about
// 1 %, one of twice it 94 %; so quantum noise is hardly raised while real
// structure well above it gets the full gain. T_0 = noise x the finest band's
// noise deviation, estimated robustly from a sample of band 0 (median
// absolute value / 0.6745); each coarser band has about 0.27 of its finer
// band's noise (the noise gain of the binomial reduction), so T_k shrinks by
// that factor per level. C = limit x the value range bounds the overshoot at
// very strong edges (collimator, metal). What lies below the last band is
// scaled around its mean by the residual gain.
//
// The result is rebuilt as image + the expanded sum of the added amounts,
// rounded and clamped to 0 .. maxValue, so it never wraps at either end of the
// range. Full-resolution work is one reduction and one fused expand-and-add
// pass; every coarser level costs a quarter of the one above. Rows are spread
// over a few threads.
class MultiScaleEnhancer {
public:
    explicit MultiScaleEnhancer(EnhancementSettings settings, int threads = 0);

    const EnhancementSettings& settings() const { return settings_; }

    struct Outcome {
        int levels = 0;              // pyramid levels used
        double noiseDeviation = 0;   // of band 0, in sample values
    };

    // in and out may be the same buffer; rows follow each other without
    // padding. maxValue is the largest value the samples may take (4095 for
    // 12 bits stored). Images narrower or lower than 2 pixels are copied.
    Outcome run(const std::uint16_t* in, std::uint16_t* out, int width, int height, int maxValue) const;
    Outcome run(const std::uint8_t* in, std::uint8_t* out, int width, int height, int maxValue = 255) const;

    // The levels actually used for an image of this size: the bands of the
    // settings, fewer when the image is too small to reduce that often.
    int levelsFor(int width, int height) const;

private:
    template <class Sample>
    Outcome enhance(const Sample* in, Sample* out, int width, int height, int maxValue) const;

    EnhancementSettings settings_;
    int threads_;
};

}  // namespace station
