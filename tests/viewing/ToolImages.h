#pragma once

#include "dicom_toolkit/ToolkitImage.h"
#include "support/images/TestImages.h"

#include <QtGlobal>
#include <functional>
#include <vector>

namespace station::test {

// A 16-bit grey image whose pixel (x, y) holds value(x, y), shown at zoom 1
// without scroll (the values in effect set as a viewer would report them).
inline ToolkitImage toolImage(int width, int height, const std::function<int(int, int)>& value, int bitsStored = 14)
{
    ToolkitImage image = greyImage(width, height, value, bitsStored);
    image.setAttribute(0x0008, 0x0018, QStringLiteral("1.2.826.0.1.3680043.9.7.%1").arg(width * 10000 + height));
    ToolkitDisplay& d = image.display();
    d.zoom = d.zoomInEffect = 1;
    d.scrollX = d.scrollY = d.scrollXInEffect = d.scrollYInEffect = 0;
    return image;
}

// Pixel (x, y) of an image's first frame.
inline int pixelAt(const ToolkitImage& image, int x, int y)
{
    const ToolkitPixels p = image.pixels();
    const std::size_t i = std::size_t(y) * p.width + x;
    return p.bitsAllocated > 8 ? p.frame16()[i] : p.frame8()[i];
}

// n empty text labels, as a label set of that length.
inline QList<ToolkitLabel> labelSet(int n)
{
    return QList<ToolkitLabel>(n);
}

}  // namespace station::test
