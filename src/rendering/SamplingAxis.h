#pragma once

#include <cstddef>
#include <vector>

namespace station {

// How the output pixels along one panel axis pick their stored samples. With
// quarter turns and mirrors only, every panel column maps onto one stored axis
// and every panel row onto the other, so a table per axis replaces all
// per-pixel coordinate arithmetic: the sample of output (x, y) sits at
// columns.offset(x) + rows.offset(y).
class SamplingAxis {
public:
    enum Mode {
        Nearest,  // the stored pixel under the output pixel's centre
        Area,     // the mean of the stored pixels whose centres the output pixel covers (reducing)
        Linear,   // between the two nearest stored pixel centres (enlarging)
    };

    // Output position p (continuous, panel pixels) shows stored coordinate
    // origin + direction x (p + scroll) / zoom along this axis; direction is
    // +1 or -1. samples: stored pixels along the axis; stride: distance of
    // neighbouring stored pixels in the sample array.
    void build(Mode mode, int outputs, double scroll, double zoom, double origin, double direction, int samples,
               std::ptrdiff_t stride);

    Mode mode() const { return mode_; }
    std::ptrdiff_t stride() const { return stride_; }
    // Output pixels [first, last) lie on the image; the others are background.
    int first() const { return first_; }
    int last() const { return last_; }

    // Nearest: offset of the sample.
    const std::ptrdiff_t* nearest() const { return nearest_.data(); }
    // Area: offset of the first sample and how many follow at stride; the
    // stored index of the first sample; the stored indices all spans cover.
    const std::ptrdiff_t* spanStart() const { return spanStart_.data(); }
    const int* spanCount() const { return spanCount_.data(); }
    const int* spanIndex() const { return spanIndex_.data(); }
    int widestSpan() const { return widestSpan_; }
    int lowestIndex() const { return lowestIndex_; }
    int highestIndex() const { return highestIndex_; }
    // Linear: offsets of the two samples and the weight of the second (0..128).
    const std::ptrdiff_t* lower() const { return lower_.data(); }
    const std::ptrdiff_t* upper() const { return upper_.data(); }
    const int* weight() const { return weight_.data(); }

    static constexpr int WeightOne = 128;

private:
    Mode mode_ = Nearest;
    std::ptrdiff_t stride_ = 1;
    int first_ = 0;
    int last_ = 0;
    int widestSpan_ = 1;
    int lowestIndex_ = 0;
    int highestIndex_ = -1;
    std::vector<std::ptrdiff_t> nearest_;
    std::vector<std::ptrdiff_t> spanStart_;
    std::vector<int> spanCount_;
    std::vector<int> spanIndex_;
    std::vector<std::ptrdiff_t> lower_;
    std::vector<std::ptrdiff_t> upper_;
    std::vector<int> weight_;
};

}  // namespace station
