#pragma once

#include "dicom_toolkit/ToolkitImage.h"

#include <QList>

namespace station {

// Labels burnt into the pixels of an image, for the copy with a millimetre
// scale: the labels are drawn as the viewer draws them and blended into the
// first frame. A grey label gets the value its brightness has in the image's
// window (a light grey label stays light grey as the user sees the image);
// colour images take the label's colour. MONOCHROME1 pixels are turned into
// MONOCHROME2 on the way, so the result never depends on a reader honouring
// the photometric interpretation.
class ScaleBurnIn {
public:
    // A new image with the burnt pixels at bitsStored (within the image's
    // allocation); no attributes besides the pixel module.
    static ToolkitImage burn(const ToolkitImage& image, const QList<ToolkitLabel>& labels, int bitsStored);
    // The scale copy to deliver: source's attributes (all but size, window
    // and pixel data), the burnt pixels, the spacing of the oriented copy,
    // MONOCHROME2 for grey images, no stored window, edge length, rotation,
    // flip, processing marker, detector values or modality LUT, and a new
    // instance UID.
    static ToolkitImage withAttributesOf(const ToolkitImage& source, const ToolkitImage& burnt,
                                         const ToolkitImage& orientedCopy);
};

}  // namespace station
