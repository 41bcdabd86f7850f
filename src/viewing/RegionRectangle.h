#pragma once

#include "dicom_toolkit/ToolkitImage.h"

#include <QRect>
#include <QRectF>

namespace station {

// The rectangle the crop and region-window tools draw: a green rectangle
// label from the button-down point to the cursor, in panel pixels, and how
// it becomes the stored pixels of the image under it.
class RegionRectangle {
public:
    static constexpr quint32 Green = 0x00FF00;

    // A rectangle label of no size at (x, y).
    static ToolkitLabel newLabel(double x, double y);
    // The far corner follows the cursor; width and height may turn negative.
    static void follow(ToolkitLabel& label, double x, double y);
    // A click rather than a drag: both extents in 1..5, both in -5..-1, or both 0.
    static bool isNegligible(double width, double height);
    // Positive extents: an axis dragged backwards starts at its far end.
    static QRectF normalised(const ToolkitLabel& label);

    // The part of a panel rectangle that shows the image, through the zoom
    // and scroll in effect; empty when the rectangle misses the image.
    static QRectF clipToShownImage(const QRectF& panelRect, const ToolkitImage& image);
    // The whole stored pixels under a panel rectangle (zoom, scroll, rotation
    // and flip in effect undone), inside the image; empty when none.
    static QRect storedPixels(const ToolkitImage& image, const QRectF& panelRect);
    // A rectangle already in stored pixel coordinates, as whole pixels inside the image.
    static QRect wholePixels(const ToolkitImage& image, const QRectF& storedRect);
};

}  // namespace station
