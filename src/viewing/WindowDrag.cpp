/*
 * Turns right-button mouse movement into window width and level changes on the dragged image.
 * begin records a base width and level, offset by the start point, so that move reproduces the
 * starting window at that point and changes it by WindowSensitivity grey values per pixel after
 * that. end puts rendering back to fine quality and drops the image. The sensitivity is worked out
 * once per image and kept until clear.
 */
#include "viewing/WindowDrag.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace station {

namespace {

// Keeps the products of large sensitivities and coordinates from wrapping when they are narrowed
// back to int.
int clampToInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

int WindowDrag::sensitivityFor(int range)
{
    // Worked values: 16383 gives 8.19, so 8; 4095 gives 4.1, so 4; 2500 gives 2.5, so 2 (ties go
    // to even); 1000 or less gives 1.
    if (range > 10000)
        return int(std::nearbyint(range / 1000.0 / 2.0));
    if (range > 1000)
        return int(std::nearbyint(range / 1000.0));
    return 1;
}

int WindowDrag::rangeOf(const ToolkitImage& image)
{
    if (image.hasAttribute(0x0019, 0x0025))
        return image.attributeInt(0x0019, 0x0025, image.largestPixelValue());
    return image.largestPixelValue();
}

void WindowDrag::begin(const ToolkitImage& image, int x, int y)
{
    dragging_ = true;
    image_ = image;
    // Only a different image makes the sensitivity be worked out again.
    if (!sensitivityImage_ || !sensitivityImage_->isSameImage(image)) {
        sensitivityImage_ = image;
        WindowSensitivity = sensitivityFor(rangeOf(image));
    }
    ToolkitDisplay& d = image_->display();
    // Rendering is coarse while the button is held, and end raises it again.
    d.renderQuality = 1;
    d.renderQualitySecond = 1;
    // Example: width 400, sensitivity 4, x 10 gives a base of 360, and move(15, …) then gives 360
    // + 60 = 420.
    WindowBaseWidth = clampToInt(d.windowWidth - (long long)WindowSensitivity * x);
    WindowBaseLevel = clampToInt(d.windowLevel + (long long)WindowSensitivity * y);
}

ToolkitImage::Window WindowDrag::move(int x, int y)
{
    if (!image_)
        return {};
    ToolkitDisplay& d = image_->display();
    // Whether the window is inverted is read before the new width is written, so the clamp keeps
    // the sign it had.
    const bool inverted = d.windowWidth < 0;
    int width = clampToInt(WindowBaseWidth + (long long)WindowSensitivity * x);
    if (inverted)
        width = std::min(width, -1);
    else
        width = std::max(width, 1);
    d.windowWidth = width;
    d.windowLevel = clampToInt(WindowBaseLevel - (long long)WindowSensitivity * y);
    return {d.windowWidth, d.windowLevel};
}

void WindowDrag::end()
{
    if (image_) {
        ToolkitDisplay& d = image_->display();
        d.renderQuality = 3;
        d.renderQualitySecond = 4;
    }
    forget();
}

void WindowDrag::forget()
{
    image_.reset();
    dragging_ = false;
}

void WindowDrag::clear()
{
    forget();
    sensitivityImage_.reset();
}

}  // namespace station
