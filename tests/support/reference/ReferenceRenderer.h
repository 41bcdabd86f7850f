#pragma once

#include "rendering/ToolkitPixels.h"

#include <QtGlobal>
#include <memory>
#include <vector>

namespace station {

// The DICOM library's own renderer over the same pixels, as a yardstick for
// ImageRenderer: tests compare the grey values, the benchmark the speed.
// Grey images only (one sample a pixel); the pixels are copied once here.
class ReferenceRenderer {
public:
    explicit ReferenceRenderer(const ToolkitPixels& pixels);
    ~ReferenceRenderer();
    ReferenceRenderer(const ReferenceRenderer&) = delete;
    ReferenceRenderer& operator=(const ReferenceRenderer&) = delete;

    bool isValid() const;

    // The first frame under the window (negative width: inverted), scaled to
    // width x height (no scaling when that is the image's size), 8 bits a
    // pixel, rows without padding, written into out. interpolate 0 repeats or
    // drops pixels, 1 averages them. False when the library refuses.
    bool render(int windowWidth, int windowLevel, int width, int height, int interpolate, std::vector<quint8>& out);
    // The same as a new raster; empty when the library refuses.
    std::vector<quint8> render(int windowWidth, int windowLevel, int width, int height, int interpolate = 0);

    // Scales once and keeps the scaled image, so that renderPrepared() costs
    // only the window: the least the library needs for a window drag.
    bool prepare(int width, int height, int interpolate = 0);
    bool renderPrepared(int windowWidth, int windowLevel, std::vector<quint8>& out);

private:
    struct Data;
    std::unique_ptr<Data> d_;
};

}  // namespace station
