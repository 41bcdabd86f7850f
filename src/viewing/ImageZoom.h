#pragma once

#include "rendering/ToolkitDisplay.h"

#include <QPoint>
#include <QSize>
#include <optional>

namespace station {

// Zoom arithmetic of the viewer tools on an image's display state. The
// values "in effect" are the ones the viewer last reported (it writes them
// whenever it lays out a panel).
class ImageZoom {
public:
    static constexpr double Fit = -1;
    // Wheel steps are tenths of a doubling, within 2^-4 .. 2^4.
    static constexpr int WheelStepsPerDoubling = 10;
    static constexpr int WheelStepLimit = 40;

    // 16 at most, 0.1 at least; -1 (fit) passes.
    static double clampFactor(double factor);
    // Fit-to-window turned into the explicit zoom and scroll in effect, so
    // that later zoom and scroll changes start from what is on screen.
    static void freezeFit(ToolkitDisplay& display);
    // Zoom to factor z about the middle of the image: the image's middle
    // keeps its place in the panel. displayedSize is the image after its
    // quarter turns. Fit is frozen first.
    static void zoomTo(ToolkitDisplay& display, double z, QSize displayedSize);

    // The wheel step count of a zoom: log2(zoom) x 10, rounded.
    static int wheelSteps(double zoom);
    // One wheel notch: a negative delta zooms in, a positive one out. None
    // when the zoom is at its limit already.
    static std::optional<int> nextWheelSteps(int steps, int delta);
    // The wheel notch applied: the stored point under the cursor (an offset
    // from the panel's top-left corner) stays under it. Works on the values
    // in effect; fit is switched off. False when the zoom is at its limit.
    static bool wheelZoom(ToolkitDisplay& display, int delta, QPoint cursorInPanel);
};

}  // namespace station
