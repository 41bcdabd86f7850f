#pragma once

#include "dicom_toolkit/ToolkitImage.h"

#include <QString>

namespace station {

// The two overlay labels the viewer tools keep up to date while zoom and
// window change: the zoom text in slot 10 and the window text in slot 12 of
// the label set ViewerLabels builds. A set too short to reach past the slot
// (a blank panel's, or none) is left alone.
class OverlaySlots {
public:
    static QString zoomText(double zoom);
    static QString windowText(int width, int level);

    // The zoom shown / the image's window into the slot, when the image has it.
    static bool rewriteZoomLabel(ToolkitImage& image, double zoom);
    static bool rewriteWindowLabel(ToolkitImage& image);
};

}  // namespace station
