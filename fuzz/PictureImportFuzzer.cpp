// libFuzzer target: picture import of hostile TIFF, BMP and JPEG data. The
// first byte picks the format, as the file's extension does in the station.
#include "core/StationError.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char* const formats[] = {"TIF", "BMP", "JPG"};
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        station::ToolkitImage image;
        image.importPictureData(bytes, QString::fromLatin1(formats[data[0] % 3]));
        // What image creation and the strip do next with a new image.
        (void)(image.largestPixelValue() - image.smallestPixelValue());
        (void)image.defaultWindow();
        const double zoom = 125.0 / std::max(image.width(), image.height());
        (void)image.copyRegion(0, 0, 125, 125, zoom);
    } catch (const station::StationError&) {
    }
    return 0;
}
