#pragma once

#include "dicom_toolkit/internal/PixelStore.h"

namespace station::toolkit {

struct PixelRange {
    int smallest = 0;
    int largest = 0;
};

struct WindowValues {
    int width = 1;
    int level = 0;
};

// Maps a point of the displayed image (stored pixels flipped, then turned
// left `rotation` quarter turns) back to the stored pixel it shows.
class Orientation {
public:
    Orientation(int width, int height, int rotation, int flip);
    int displayedWidth() const { return displayedWidth_; }
    int displayedHeight() const { return displayedHeight_; }
    void toStored(int dx, int dy, int& sx, int& sy) const
    {
        sx = x0_ + xdx_ * dx + xdy_ * dy;
        sy = y0_ + ydx_ * dx + ydy_ * dy;
    }
    // The same for continuous coordinates (pixel n covers [n, n + 1)).
    void toStored(double dx, double dy, double& sx, double& sy) const
    {
        dx -= 0.5;
        dy -= 0.5;
        sx = x0_ + xdx_ * dx + xdy_ * dy + 0.5;
        sy = y0_ + ydx_ * dx + ydy_ * dy + 0.5;
    }

private:
    int displayedWidth_, displayedHeight_;
    int x0_, xdx_, xdy_, y0_, ydx_, ydy_;
};

// Smallest and largest sample over all frames (signed data as signed values).
PixelRange pixelRange(const PixelStore& pixels);

// The automatic window: from the value below which 0.5 % of all samples lie
// to the value above which 0.5 % lie, width = high - low + 1 and level =
// low + width / 2. It depends on nothing but the pixels.
WindowValues histogramWindow(const PixelStore& pixels);

// Highest set bit of a non-negative value, counted from 1 (0 gives 0).
int bitLength(unsigned value);

// A new single-frame store: the rectangle (left, top, width, height) of the
// displayed frame scaled by zoom. Zoom 1 copies exactly; below 1 each output
// pixel is the mean of the pixels it covers; above 1 the nearest pixel is
// repeated. Parts outside the displayed image are 0.
PixelStore copyRegion(const PixelStore& source, int frame, int rotation, int flip, int left, int top, int width,
                      int height, double zoom);

// All frames turned and flipped as displayed.
PixelStore orient(const PixelStore& source, int rotation, int flip);

// The luminance of a colour store (Y = 0.299 R + 0.587 G + 0.114 B,
// rounded) at the same depth, one sample a pixel.
PixelStore luminance(const PixelStore& colour);

// Raw stored pixels of frame 0, clipped to both stores; formats must match.
void copyRectangle(PixelStore& target, int targetLeft, int targetTop, const PixelStore& source, int left, int top,
                   int width, int height);

}  // namespace station::toolkit
