/*
 * Window operations that are not gestures. They toggle between the automatic window and the whole
 * stored range, copy a body-part preset's attribute, edge and orientation values onto an image,
 * and write the displayed window back as rescaled attributes.
 */
#include "viewing/WindowLevel.h"

#include <algorithm>
#include <cmath>

namespace station {

int WindowLevel::toggleFullRange(ToolkitImage& image)
{
    ToolkitDisplay& d = image.display();
    // Any selection other than 0 becomes 0.
    d.lutSelection = d.lutSelection == 0 ? 1 : 0;
    if (d.lutSelection == 1) {
        image.applyDefaultWindow();
        return 1;
    }
    const long long smallest = image.smallestPixelValue();
    const long long largest = image.largestPixelValue();
    // Example: stored values -1024 to 3071 give width 4096 and level -1024 + 2048 = 1024.
    const long long width = largest - smallest + 1;
    d.windowWidth = int(std::max(1LL, width));
    // From the smallest value on, so that a range not starting at 0 is still shown whole.
    d.windowLevel = int(std::nearbyint(double(smallest) + double(width) / 2.0));
    return 0;
}

void WindowLevel::applyPreset(ToolkitImage& image, const BodypartPreset& preset)
{
    image.setAttribute(0x0019, 0x0019, preset.Bodypart);
    ToolkitDisplay& d = image.display();
    d.edgeStrength = preset.EdgeEnhancement / 10.0;
    d.edgeLength = preset.EdgeLength;
    // Masking keeps rotation and flip within 0 to 3.
    d.rotation = preset.Rotation & 3;
    d.flip = preset.Flip & 3;
}

void WindowLevel::storeWindowAttributes(ToolkitImage& image)
{
    const ToolkitDisplay& d = image.display();
    const double slope = image.attributeReal(0x0028, 0x1053, 1.0);
    const double intercept = image.attributeReal(0x0028, 0x1052, 0.0);
    // Example: slope 1, intercept -1024 and displayed level 1024 give a stored centre of 0. The
    // absolute value keeps an inverted (negative) width positive.
    image.setAttribute(0x0028, 0x1050, d.windowLevel * slope + intercept);
    image.setAttribute(0x0028, 0x1051, std::max(1.0, std::abs(d.windowWidth * slope)));
}

}  // namespace station
