#pragma once

#include "rendering/ToolkitPixels.h"

#include <QtGlobal>
#include <vector>

namespace station {

// The window as a table from raw stored sample to 8-bit display value, built
// once per window change so that rendering costs one look-up per pixel. The
// index is the raw sample as it sits in memory (all 65536 words for 16-bit
// data, 256 bytes for 8-bit data); bits above Bits Stored are ignored and
// signed samples are sign-extended, so no pixel needs decoding while drawing.
// The mapping is the linear window of DICOM: values up to level - 0.5 -
// (width - 1) / 2 are black, values above level - 0.5 + (width - 1) / 2 white,
// in between a straight line, truncated to whole grey steps. A negative width
// shows the same window inverted (the line then runs from white to black and
// is truncated the same way); a width below 1 is a threshold at the level.
class WindowLut {
public:
    // The table for samples of this format under the window; rebuilt only
    // when the format or the window differ from the previous call.
    const quint8* table(const ToolkitPixels& format, int width, int level);
    int size() const { return int(table_.size()); }
    // Counts the rebuilds, so that tables derived from this one know when to follow.
    quint64 version() const { return version_; }

    // One display value for a decoded sample (the formula behind the table).
    static quint8 displayValue(double sample, int width, int level);
    // The decoded value of a raw sample of this format.
    static int decode(unsigned raw, int bitsStored, bool isSigned);
    // Bits Stored as the table uses it (0 or out of range: Bits Allocated).
    static int effectiveBitsStored(const ToolkitPixels& format);

private:
    std::vector<quint8> table_;
    bool built_ = false;
    quint64 version_ = 0;
    int bitsAllocated_ = 0;
    int bitsStored_ = 0;
    bool signed_ = false;
    int width_ = 0;
    int level_ = 0;
};

}  // namespace station
