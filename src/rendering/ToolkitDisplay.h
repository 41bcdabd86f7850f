#pragma once

namespace station {

// How an image is shown. The toolkit only stores these values and applies
// rotation and flip when it copies regions or renders pictures; the viewer
// owns the interaction that changes them.
struct ToolkitDisplay {
    // Grey values spread over the display range; a negative width shows the
    // image inverted. In stored pixel values (before any rescale).
    int windowWidth = 1;
    int windowLevel = 0;

    // 0.1 to 16, or fit to the panel. The viewer reports what it actually
    // used as zoomInEffect / scrollXInEffect / scrollYInEffect; a viewer point
    // (x, y) shows the displayed image point ((x + scrollX) / zoom, (y + scrollY) / zoom).
    double zoom = 1.0;
    bool fitToWindow = false;
    int scrollX = 0;
    int scrollY = 0;
    double zoomInEffect = 1.0;
    int scrollXInEffect = 0;
    int scrollYInEffect = 0;

    // Quarter turns to the left, 0 to 3 (+1 turns left, +3 turns right).
    // Flip: bit 0 mirrors left/right, bit 1 top/bottom. The stored pixels are
    // flipped first and then turned.
    int rotation = 0;
    int flip = 0;

    // Unsharp masking while rendering: value + strength x (value - box mean of
    // edgeLength x edgeLength). Strength 0 or length below 2 switch it off.
    double edgeStrength = 0;
    int edgeLength = 0;

    // 1/1 while the user drags (fast), 3/4 afterwards (fine).
    int renderQuality = 3;
    int renderQualitySecond = 4;
    // Look-up-table selection that the Shift+click reset toggles.
    int lutSelection = 0;

    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 16.0;

    void rotateLeft() { rotation = (rotation + 1) & 3; }
    void rotateRight() { rotation = (rotation + 3) & 3; }
    void setZoom(double value) { zoom = value < MinZoom ? MinZoom : (value > MaxZoom ? MaxZoom : value); }
};

}  // namespace station
