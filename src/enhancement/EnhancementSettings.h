#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace station {

// What one enhancement strength does to one body part, as the parameter
// files give it (see EnhancementParameters for the files).
struct EnhancementSettings {
    // The largest structure, in pixels, that is still enhanced: band b
    // (from 1) carries structures about 2^b pixels across, so a kernel of 16
    // gives four bands (2, 4, 8 and 16 pixels).
    int kernel = 16;
    // Gain of each band, finest first; bands beyond the list take its last gain.
    std::vector<double> gains{1.0};
    // Gain of what lies below the coarsest band (wide-area contrast); below 1
    // compresses the range of large regions, 1 leaves them.
    double residual = 1.0;
    // Noise limit: a band amplitude this many estimated noise deviations high
    // gets half its boost, smaller ones hardly any.
    double noise = 2.0;
    // The largest change one band may add, as a fraction of the value range;
    // keeps overshoot at collimator edges and metal in bounds.
    double limit = 0.1;

    static constexpr int MaxKernel = 4096;

    int bandCount() const
    {
        if (kernel < 2)
            return 0;
        return int(std::ceil(std::log2(double(std::min(kernel, MaxKernel)))));
    }
    double gain(int band) const
    {
        if (gains.empty())
            return 1.0;
        return gains[std::size_t(std::clamp(band, 1, int(gains.size())) - 1)];
    }
};

}  // namespace station
