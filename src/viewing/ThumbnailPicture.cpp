#include "viewing/ThumbnailPicture.h"

#include "core/ErrorGuard.h"

#include <QCoreApplication>
#include <cmath>

namespace station {

ThumbnailPicture::Size ThumbnailPicture::previewSize(int width, int height)
{
    Size size;
    if (width <= 0 || height <= 0)
        return size;
    if (height < width) {
        size.width = LongSide;
        size.height = int(std::nearbyint(double(LongSide) / width * height));
        size.zoom = float(double(LongSide) / width);
    } else {
        size.height = LongSide;
        size.width = int(std::nearbyint(double(LongSide) / height * width));
        size.zoom = float(double(LongSide) / height);
    }
    size.width = std::max(1, size.width);
    size.height = std::max(1, size.height);
    return size;
}

bool ThumbnailPicture::ExportFile(ToolkitImage& image, const QString& path, const Logger& logger)
{
    ErrorGuard guard(logger, QStringLiteral("MainForm  ExportFile"));
    return guard.orDefault(false, [&] {
        image.restoreDisplayState();
        // The size of the picture as displayed: a quarter turn stored with the
        // image exchanges width and height, and the preview must follow it or
        // it would be cut off on one side and padded with black on the other.
        const Size size = previewSize(image.displayedWidth(), image.displayedHeight());
        if (size.width == 0)
            throw StationError(StationError::InvalidCall, QStringLiteral("The image has no pixels"));
        ToolkitImage preview = image.copyRegion(0, 0, size.width, size.height, size.zoom, 1);
        QCoreApplication::processEvents();
        preview.writeJpeg(path, Quality);
        return true;
    });
}

}  // namespace station
