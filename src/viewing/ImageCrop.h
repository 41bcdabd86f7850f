#pragma once

#include "core/Logger.h"
#include "core/Settings.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QRectF>
#include <optional>

namespace station {

// Cropping (CutROI): the stored pixels under a rectangle become a new
// secondary image of the same study. The crop keeps the source's pixel
// orientation and carries its rotation and flip as display attributes, so
// it shows the way the source did.
class ImageCrop {
public:
    // The display shutters, which describe the whole source and would hide
    // the crop: (0018,1600) to (0018,1620).
    static const QList<quint16>& shutterElements();

    // rectangle: in the source's panel pixels. None when it holds no pixel of
    // the source (it lies beside the image). Failures of single attributes
    // are logged under "CutROI" and the rest goes on.
    static std::optional<ToolkitImage> CutROI(const ToolkitImage& source, const QRectF& rectangle,
                                              const Settings& settings, const Logger& logger);

    // Puts an image into the inbox under its instance UID (".dcm"), complete
    // before the watcher can see it. Returns the inbox path. Throws StationError.
    static QString deliverToInbox(ToolkitImage& image, const QString& scanFolder);
};

}  // namespace station
