#pragma once

#include "core/Logger.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QRectF>
#include <optional>

namespace station {

// The region window (ReCalculateWL): the automatic window of the pixels
// inside a rectangle the user drew, given to the whole image.
class RegionWindow {
public:
    // rectangle: in the image's panel pixels when convert is true, else in
    // stored pixel coordinates. The rectangle is clipped to the image; the
    // window of the stored pixels inside (WindowLevel tells the rule) becomes
    // the image's window and its Window Center / Width attributes, and the
    // window label is rewritten. RGB images and rectangles that hold no pixel
    // of the image leave everything as it is (no window). Failures are logged
    // under "ViewerTools ReCalculateWL".
    static std::optional<ToolkitImage::Window> ReCalculateWL(ToolkitImage& image, const QRectF& rectangle,
                                                             bool convert, const Logger& logger);
};

}  // namespace station
