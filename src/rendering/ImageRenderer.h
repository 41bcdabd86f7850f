#pragma once

#include "rendering/RenderTarget.h"
#include "rendering/SamplingAxis.h"
#include "rendering/ToolkitDisplay.h"
#include "rendering/ToolkitPixels.h"
#include "rendering/ViewGeometry.h"
#include "rendering/WindowLut.h"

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
// A grey image's sampled panel is kept as window-table indices: while only
// the window changes (a window drag), a redraw is one table rebuild plus one
// look-up per output pixel. The samples are taken again when the pixels, the
// panel or any geometry value differ from the previous call, or after
// invalidate() (for pixels changed in place under the same address).
//
// One renderer keeps its tables and buffers between calls, so it is meant for
// one thread of callers at a time; it spreads each call over a few threads of
// its own.
class ImageRenderer {
public:
    ImageRenderer();

    int threadCount() const { return threads_; }
    void setThreadCount(int threads) { threads_ = threads < 1 ? 1 : threads; }

    // Forgets the kept samples: the next call reads the pixels again.
    void invalidate() { ++generation_; }

    // Draws into the whole target and returns the geometry it used (the
    // target's size is the panel's size).
    ViewGeometry render(const ToolkitPixels& pixels, const ToolkitDisplay& display, const RenderTarget& target);
    // The same into a new grey raster of panel size (rows without padding).
    std::vector<quint8> renderGrey(const ToolkitPixels& pixels, const ToolkitDisplay& display, QSize panel);

    // The sampling a display state asks for at a zoom, per axis.
    static SamplingAxis::Mode samplingFor(const ToolkitDisplay& display, double zoom);

private:
    // Everything the kept samples depend on.
    struct SampleKey {
        ToolkitPixels pixels;
        int panelWidth = 0;
        int panelHeight = 0;
        double zoom = 0;
        double scrollX = 0;
        double scrollY = 0;
        int rotation = 0;
        int flip = 0;
        int mode = 0;
        quint64 generation = 0;

        bool operator==(const SampleKey&) const = default;
    };

    void sampleGrey(const ToolkitPixels& pixels, int width, int height, int bands);
    void drawGrey(const ToolkitDisplay& display, const quint8* lut, const RenderTarget& target, int bands, double zoom);
    void drawColour(const ToolkitPixels& pixels, const ToolkitDisplay& display, const quint8* lut,
                    const RenderTarget& target, int bands, double zoom);
    const quint32* wordTable(const quint8* lut);

    int threads_;
    quint64 generation_ = 0;
    WindowLut lut_;
    std::vector<quint32> wordLut_;
    quint64 wordLutVersion_ = 0;
    SamplingAxis columns_;
    SamplingAxis rows_;
    SampleKey sampled_;
    bool haveSamples_ = false;
    std::vector<quint16> indices_;
    std::vector<quint8> scratch_;
};

}  // namespace station
