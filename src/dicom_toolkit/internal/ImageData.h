#pragma once

#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/internal/Dcmtk.h"
#include "dicom_toolkit/internal/PixelTransform.h"

#include <optional>

namespace station {

// What a ToolkitImage handle points to. The data set never holds the pixel
// data: the store does, and the element is made only while writing.
struct ToolkitImage::Data {
    std::unique_ptr<DcmFileFormat> file = std::make_unique<DcmFileFormat>();
    toolkit::PixelStore pixels;
    ToolkitDisplay display;
    QList<ToolkitLabel> labels;
    // The display window is taken from the pixels on first use, so that
    // importing and writing never pay for the histogram.
    bool windowPending = false;
    std::optional<toolkit::PixelRange> range;

    DcmDataset& dataset() const { return *file->getDataset(); }
    const toolkit::PixelRange& pixelRange()
    {
        if (!range)
            range = toolkit::pixelRange(pixels);
        return *range;
    }
    // After any change of the pixels: the pixel module follows, and values
    // derived from the old pixels go.
    void pixelsChanged()
    {
        range.reset();
        if (!pixels.isEmpty())
            toolkit::writePixelModule(dataset(), pixels);
        dataset().findAndDeleteElement(DCM_SmallestImagePixelValue);
        dataset().findAndDeleteElement(DCM_LargestImagePixelValue);
    }
};

}  // namespace station
