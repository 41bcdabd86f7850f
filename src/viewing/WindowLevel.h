#pragma once

#include "dicom_toolkit/ToolkitImage.h"
#include "viewing/BodypartPreset.h"

namespace station {

// Window operations on a displayed image that are not gestures.
//
// The automatic ("default") window used by the full-range toggle, the region
// window and the touch panel's centre button is ToolkitImage::defaultWindow():
// a histogram of the stored values of all frames; the lowest and highest 0.5 %
// of the samples are left out and the window spans what remains (width =
// high - low + 1, level = low + width / 2). It depends on nothing but the
// pixels of the image it is computed for, so a region copy gives the window of
// the region.
class WindowLevel {
public:
    // Shift, Ctrl or Alt with a click: the look-up-table selection toggles
    // between 0 and 1 (anything else becomes 0). Selection 1 takes the
    // automatic window; selection 0 the whole pixel range, centred on it.
    // Returns the new selection. The window label is not rewritten.
    static int toggleFullRange(ToolkitImage& image);

    // "Apply" of a body-part preset: body-part text (0019,0019), edge
    // enhancement, rotation and flip. The window stays as it is.
    static void applyPreset(ToolkitImage& image, const BodypartPreset& preset);

    // Window Center / Window Width (0028,1050/1051) from the displayed
    // window, in the image's rescaled units like the rest of its attributes.
    static void storeWindowAttributes(ToolkitImage& image);
};

}  // namespace station
