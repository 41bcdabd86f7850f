#pragma once

#include "core/Logger.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QString>

namespace station {

// The strip's thumbnail of an image: a JPEG of quality 100 whose longer side
// is 125 pixels, showing the image as the user left it (stored edge
// enhancement, rotation and flip, and the window). Written as the image store's
// instance UID + ".jpg" beside the image file.
class ThumbnailPicture {
public:
    static constexpr int LongSide = 125;
    static constexpr int Quality = 100;

    struct Size {
        int width = 0;
        int height = 0;
        float zoom = 0;
    };
    // The preview of a picture of width x height as shown: the longer side
    // becomes 125 and the other follows in proportion (halves to even); a
    // square one is 125 x 125.
    static Size previewSize(int width, int height);

    // ExportFile: restores the stored display state into the image, then
    // writes its preview to path, replacing an older file. The first failure
    // ends it, is logged under "MainForm  ExportFile" and leaves any older
    // picture in place; false then. The image stays usable either way.
    static bool ExportFile(ToolkitImage& image, const QString& path, const Logger& logger);
};

}  // namespace station
