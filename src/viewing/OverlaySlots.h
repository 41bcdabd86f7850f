#pragma once

#include "core/dicom_toolkit/ToolkitImage.h"

#include <QString>

namespace station {

// The two overlay labels the viewer tools keep up to date: the zoom text in
// slot 10 and the window text in slot 12 of an image's label set. A label set
// too short to have the slot (a blank or foreign set) is left alone.
class OverlaySlots {
public:
    static constexpr int ZoomSlot = 10;
    static constexpr int WindowSlot = 12;

    // "150 %": the zoom in percent, rounded (halves to even).
    static QString zoomText(double zoom);
    // "W: 400 L: 40".
    static QString windowText(int width, int level);

    // The zoom shown / the image's window into the slot, when the image has it.
    static bool rewriteZoomLabel(ToolkitImage& image, double zoom);
    static bool rewriteWindowLabel(ToolkitImage& image);
};

}  // namespace station
