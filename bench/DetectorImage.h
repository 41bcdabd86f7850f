/*
 * Builds one synthetic 3000 x 3000 detector image of 14-bit samples and describes it as
 * ToolkitPixels for the benchmarks; detectorWords computes the samples on first call into a
 * function-local static, and detectorPixels points at that storage, so its description stays valid
 * for the whole process.
 */
#pragma once

#include "rendering/ToolkitPixels.h"

#include <QtGlobal>
#include <algorithm>
#include <vector>

// The full detector image the viewer benchmarks draw: 3000 x 3000 in 14 bits.
namespace station::bench {

constexpr int ImageSide = 3000;

// Smooth anatomy-like gradients, sharp collimator-like edges and noise.
inline const std::vector<quint16>& detectorWords()
{
    static const std::vector<quint16> words = [] {
        std::vector<quint16> w(std::size_t(ImageSide) * ImageSide);
        quint32 seed = 7;
        for (int y = 0; y < ImageSide; ++y) {
            for (int x = 0; x < ImageSide; ++x) {
                seed = seed * 1664525u + 1013904223u;
                int v = 2000 + (x * 6000) / ImageSide + (y * 3000) / ImageSide;
                if ((x / 150 + y / 210) % 3 == 0)
                    v += 4000;
                // seed >> 25 leaves 7 bits, 0 to 127, so the noise is -64 to 63; the clamp keeps
                // each sum within 0 to 16383.
                v += int(seed >> 25) - 64;
                w[std::size_t(y) * ImageSide + x] = quint16(std::clamp(v, 0, 16383));
            }
        }
        return w;
    }();
    return words;
}

inline ToolkitPixels detectorPixels()
{
    ToolkitPixels p;
    p.data = detectorWords().data();
    p.width = ImageSide;
    p.height = ImageSide;
    p.frames = 1;
    p.samplesPerPixel = 1;
    p.bitsAllocated = 16;
    p.bitsStored = 14;
    return p;
}

}  // namespace station::bench
