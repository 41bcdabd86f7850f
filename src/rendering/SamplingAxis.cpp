/*
 * Turns one axis of the view into offset tables that the renderer reads instead of doing
 * coordinate arithmetic per pixel. build first finds the image part [first, last) from the stored
 * pixel under each output centre, the same in every mode, then clears every mode's tables and
 * fills only those of the chosen mode, and only inside that range. Each call replaces all tables,
 * so build must run before any table is read and again whenever zoom, scroll, size or orientation
 * change.
 */
#include "rendering/SamplingAxis.h"

#include <algorithm>
#include <cmath>

namespace station {

void SamplingAxis::build(Mode mode, int outputs, double scroll, double zoom, double origin, double direction,
                         int samples, std::ptrdiff_t stride)
{
    mode_ = mode;
    stride_ = stride;
    outputs = std::max(outputs, 0);
    // Maps a continuous output position to a stored coordinate along this axis.
    auto stored = [&](double p) { return origin + direction * (p + scroll) / zoom; };

    // The image part of the axis: outputs whose centre falls on a stored pixel.
    // The same in every mode, so the picture never shifts when the quality changes.
    nearest_.assign(std::size_t(outputs), -1);
    first_ = outputs;
    last_ = 0;
    for (int k = 0; k < outputs; ++k) {
        const double t = std::floor(stored(k + 0.5));
        if (t >= 0 && t < samples) {
            nearest_[k] = std::ptrdiff_t(t) * stride;
            first_ = std::min(first_, k);
            last_ = k + 1;
        }
    }
    // No output centre fell on the image, so the range collapses to empty [0, 0).
    if (last_ <= first_)
        first_ = last_ = 0;

    spanStart_.clear();
    spanCount_.clear();
    spanIndex_.clear();
    lowestIndex_ = 0;
    highestIndex_ = -1;
    lower_.clear();
    upper_.clear();
    weight_.clear();
    widestSpan_ = 1;

    if (mode == Area) {
        spanStart_.assign(std::size_t(outputs), 0);
        spanCount_.assign(std::size_t(outputs), 1);
        spanIndex_.assign(std::size_t(outputs), 0);
        lowestIndex_ = samples;
        for (int k = first_; k < last_; ++k) {
            double low = stored(k);
            double high = stored(k + 1);
            if (low > high)
                std::swap(low, high);
            // Stored pixels i whose centre i + 0.5 lies in [low, high).
            int from = int(std::ceil(low - 0.5));
            int to = int(std::ceil(high - 0.5)) - 1;
            from = std::max(from, 0);
            to = std::min(to, samples - 1);
            // When enlarging, an output pixel may cover no stored centre; it then takes the one
            // pixel that Nearest would pick.
            if (to < from)
                from = to = int(nearest_[k] / stride);
            spanStart_[k] = std::ptrdiff_t(from) * stride;
            spanCount_[k] = to - from + 1;
            spanIndex_[k] = from;
            widestSpan_ = std::max(widestSpan_, spanCount_[k]);
            lowestIndex_ = std::min(lowestIndex_, from);
            highestIndex_ = std::max(highestIndex_, to);
        }
        // With no spans, lowestIndex is reset to 0 while highestIndex stays -1, which marks an
        // empty index range.
        if (highestIndex_ < lowestIndex_)
            lowestIndex_ = 0;
    } else if (mode == Linear) {
        lower_.assign(std::size_t(outputs), 0);
        upper_.assign(std::size_t(outputs), 0);
        weight_.assign(std::size_t(outputs), 0);
        for (int k = first_; k < last_; ++k) {
            // Distance from the centre of stored pixel i0 towards i0 + 1.
            const double f = stored(k + 0.5) - 0.5;
            const double base = std::floor(f);
            // At the edges f lies before the first or after the last centre, so both indices clamp
            // to the same edge pixel and the weight no longer matters.
            const int i0 = std::clamp(int(base), 0, samples - 1);
            const int i1 = std::clamp(int(base) + 1, 0, samples - 1);
            lower_[k] = std::ptrdiff_t(i0) * stride;
            upper_[k] = std::ptrdiff_t(i1) * stride;
            // Example with zoom 2: output 1 gives f = 0.75 - 0.5 = 0.25, i0 = 0, i1 = 1 and weight
            // lround(0.25 x 128) = 32.
            weight_[k] = int(std::lround((f - base) * WeightOne));
        }
    }
}

}  // namespace station
