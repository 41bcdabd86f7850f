/*
 * Static zoom arithmetic on a ToolkitDisplay: clampFactor bounds factors, freezeFit turns
 * fit-to-window into the zoom and scroll in effect, zoomTo zooms about the image's middle and
 * wheelZoom steps in tenths of a doubling about the cursor. Both zoom functions write the new zoom
 * and scroll into the requested and the in-effect fields alike, so a following call starts from
 * them before the viewer lays the panel out again.
 */
#include "viewing/ImageZoom.h"

#include <algorithm>
#include <cmath>

namespace station {

double ImageZoom::clampFactor(double factor)
{
    if (factor == Fit)
        return factor;
    return std::clamp(factor, ToolkitDisplay::MinZoom, ToolkitDisplay::MaxZoom);
}

void ImageZoom::freezeFit(ToolkitDisplay& display)
{
    if (!display.fitToWindow)
        return;
    display.fitToWindow = false;
    display.zoom = display.zoomInEffect;
    display.scrollX = display.scrollXInEffect;
    display.scrollY = display.scrollYInEffect;
}

void ImageZoom::zoomTo(ToolkitDisplay& display, double z, QSize displayedSize)
{
    freezeFit(display);
    z = clampFactor(z);
    if (z == Fit)
        return;
    // dw is how much the image's width shrinks; half of it moves the scroll. Width 1000 from zoom
    // 1 to 2 gives dw = -1000 and scrollX grows by 500.
    const double dw = display.zoom * displayedSize.width() - z * displayedSize.width();
    const double dh = display.zoom * displayedSize.height() - z * displayedSize.height();
    display.scrollX = int(std::nearbyint(display.scrollX - dw / 2));
    display.scrollY = int(std::nearbyint(display.scrollY - dh / 2));
    display.zoom = z;
    display.zoomInEffect = z;
    display.scrollXInEffect = display.scrollX;
    display.scrollYInEffect = display.scrollY;
}

int ImageZoom::wheelSteps(double zoom)
{
    if (!(zoom > 0))
        return 0;
    // Zoom 2 gives 10 steps, 0.5 gives -10; zero, negative or NaN zooms give 0.
    return int(std::nearbyint(std::log2(zoom) * WheelStepsPerDoubling));
}

std::optional<int> ImageZoom::nextWheelSteps(int steps, int delta)
{
    // 40 steps is 2^4 = 16, the largest wheel zoom; -40 is 1/16.
    if (delta < 0)
        return steps >= WheelStepLimit ? std::nullopt : std::optional<int>(steps + 1);
    if (delta > 0)
        return steps <= -WheelStepLimit ? std::nullopt : std::optional<int>(steps - 1);
    return std::nullopt;
}

bool ImageZoom::wheelZoom(ToolkitDisplay& display, int delta, QPoint cursorInPanel)
{
    const double old = display.zoomInEffect > 0 ? display.zoomInEffect : 1.0;
    const std::optional<int> steps = nextWheelSteps(wheelSteps(old), delta);
    if (!steps)
        return false;
    const double z = std::exp2(double(*steps) / WheelStepsPerDoubling);
    const auto axis = [&](int scroll, int cursor) {
        const double p = scroll + cursor;
        // p is the cursor's position in the scrolled image at the old zoom. Scroll 100, cursor
        // 200, zoom 1 to 2^0.1: p = 300, moved = round(321.5) = 322, new scroll 100 - 300 + 322 =
        // 122.
        const double moved = std::nearbyint(p / old * z);
        return int(std::nearbyint(scroll - p + moved));
    };
    display.fitToWindow = false;
    display.scrollX = axis(display.scrollXInEffect, cursorInPanel.x());
    display.scrollY = axis(display.scrollYInEffect, cursorInPanel.y());
    display.zoom = z;
    display.zoomInEffect = z;
    display.scrollXInEffect = display.scrollX;
    display.scrollYInEffect = display.scrollY;
    return true;
}

}  // namespace station
