#pragma once

#include "core/dicom_toolkit/RenderTarget.h"
#include "core/dicom_toolkit/SamplingAxis.h"
#include "core/dicom_toolkit/ToolkitDisplay.h"
#include "core/dicom_toolkit/ToolkitPixels.h"
#include "core/dicom_toolkit/ViewGeometry.h"
#include "core/dicom_toolkit/WindowLut.h"

#include <QSize>
#include <vector>

namespace station {

// Draws the first frame of an image into a panel raster as its display state
// says: window, zoom or fit, scroll, rotation, flip, edge enhancement and
// rendering quality. Only the panel's pixels are computed: each output pixel
// looks up its stored sample(s) through per-axis tables and the window table,
// so a window drag costs one table rebuild plus one look-up per output pixel.
//
// Quality: the first value applies when the image is reduced, the second when
// it is enlarged; 1 takes the nearest stored pixel (fast, while dragging),
// anything higher the mean of the covered pixels when reducing and linear
// interpolation when enlarging (fine). Background outside the image is black;
// colour images are windowed per channel.
//
// One renderer keeps its window table and buffers between calls, so it is
// meant for one thread of callers at a time; it spreads each call over a few
// threads of its own.
class ImageRenderer {
public:
    ImageRenderer();

    int threadCount() const { return threads_; }
    void setThreadCount(int threads) { threads_ = threads < 1 ? 1 : threads; }

    // Draws into the whole target and returns the geometry it used (the
    // target's size is the panel's size).
    ViewGeometry render(const ToolkitPixels& pixels, const ToolkitDisplay& display, const RenderTarget& target);
    // The same into a new grey raster of panel size (rows without padding).
    std::vector<quint8> renderGrey(const ToolkitPixels& pixels, const ToolkitDisplay& display, QSize panel);

    // The sampling a display state asks for at a zoom, per axis.
    static SamplingAxis::Mode samplingFor(const ToolkitDisplay& display, double zoom);

private:
    int threads_;
    WindowLut lut_;
    SamplingAxis columns_;
    SamplingAxis rows_;
    std::vector<quint8> scratch_;
};

}  // namespace station
