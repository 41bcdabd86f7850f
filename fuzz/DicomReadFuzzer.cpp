// libFuzzer target: reading hostile DICOM data, then what the viewer and the
// strip do with an image that was read.
#include "core/StationError.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        station::ToolkitImage image = station::ToolkitImage::readDicomData(bytes);
        for (const station::ToolkitTag& tag : image.attributeTags()) {
            (void)image.attribute(tag.group, tag.element);
            (void)station::ToolkitImage::description(tag.group, tag.element);
        }
        if (image.hasPixels()) {
            (void)image.display();
            image.restoreDisplayState();
            (void)image.copyRegion(0, 0, 64, 64, 64.0 / std::max(image.width(), image.height()));
        }
    } catch (const station::StationError&) {
    }
    return 0;
}
