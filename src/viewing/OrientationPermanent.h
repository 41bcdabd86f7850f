#pragma once

#include "core/Logger.h"
#include "dicom_toolkit/ToolkitImage.h"

namespace station {

// Before an image leaves the station, its stored rotation (0019,0022) and
// flip (0019,0023) are carried into the pixels: a receiver knows nothing of
// these private display attributes.
class OrientationPermanent {
public:
    // The image itself when it is neither turned nor flipped; otherwise a
    // copy with the same instance UID whose pixels are turned and flipped and
    // whose (0019,0022) and (0019,0023) are 0. Failures are logged under
    // "MainForm MakeOrientationPermanent" and give the image as it is.
    static ToolkitImage MakeOrientationPermanent(ToolkitImage image, const Logger& logger);
};

}  // namespace station
