#pragma once

#include "rendering/SamplingAxis.h"
#include "rendering/ToolkitPixels.h"

#include <QtGlobal>
#include <vector>

namespace station {

// Picks the stored samples of one output row through the two axis tables.
// Grey images give window-table indices, so that the sampled panel can be
// kept while only the window changes; colour images give windowed RGB bytes.
// Only the image part of a row (columns.first() .. columns.last()) is written.
// Rows may be sampled on several threads at once, each with its own Scratch.
class RowSampler {
public:
    struct Scratch {
        std::vector<quint64> reciprocals;
        std::vector<qint32> sums;
    };

    RowSampler(const ToolkitPixels& pixels, const SamplingAxis& columns, const SamplingAxis& rows);

    // Working memory sized for these axes.
    Scratch makeScratch() const;

    // Grey: the window-table index of every image pixel of output row y.
    void greyIndices(int y, quint16* out, Scratch& scratch) const;
    // Colour (three samples a pixel): the windowed R, G, B bytes.
    void colourRow(int y, const quint8* lut, quint8* out, Scratch& scratch) const;

    // What the kernels read; public so that the kernel templates can take it.
    struct Source {
        const void* data = nullptr;
        const SamplingAxis* columns = nullptr;
        const SamplingAxis* rows = nullptr;
        // Filtered modes decode samples: bits above Bits Stored dropped,
        // signed values sign-extended by (v ^ signBit) - signBit; the mean
        // becomes a table index again through the mask.
        unsigned mask = 0;
        int signBit = 0;

        int decode(unsigned raw) const { return int((raw & mask) ^ unsigned(signBit)) - signBit; }
    };

private:
    using GreyKernel = void (*)(const Source&, int, quint16*, Scratch&);
    using ColourKernel = void (*)(const Source&, int, const quint8*, quint8*, Scratch&);

    Source source_;
    GreyKernel grey_ = nullptr;
    ColourKernel colour_ = nullptr;
};

}  // namespace station
