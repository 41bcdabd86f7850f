#pragma once

#include "dicom_toolkit/ToolkitImage.h"
#include "enhancement/MultiScaleEnhancer.h"

#include <QString>

namespace station {

// The enhanced copy of an image, as the enhancement program writes it and
// the preview shows it: the source's attributes (same patient, study and
// series), a new SOP Instance UID, the enhanced pixels, and the marks of a
// derived image: Image Type DERIVED, a Derivation Description and Code
// ("Edge enhancement"), the source in Source Image Sequence, new creation
// and content date and time. The "Original" marker and the job's Image
// Processing Applied value do not carry over.
class EnhancedImage {
public:
    // Grey, unsigned, 8 or 16 bits allocated; every frame is enhanced.
    // Anything else throws StationError 13.
    static ToolkitImage derive(const ToolkitImage& source, const MultiScaleEnhancer& enhancer,
                               const QString& strengthName);
    // The same with other pixels (a detector RAW file) under the source's attributes.
    static ToolkitImage derive(const ToolkitImage& source, const ToolkitPixels& pixels,
                               const MultiScaleEnhancer& enhancer, const QString& strengthName);
};

}  // namespace station
