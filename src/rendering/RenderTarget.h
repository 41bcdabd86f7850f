#pragma once

#include <QtGlobal>

namespace station {

// The raster a renderer draws into; it is the whole panel. Grey8 holds one
// byte a pixel; Rgb32 one 32-bit word a pixel, 0xFFRRGGBB, the layout a
// window system can show without converting.
struct RenderTarget {
    enum Format { Grey8, Rgb32 };

    uchar* bits = nullptr;
    int width = 0;
    int height = 0;
    qsizetype bytesPerLine = 0;
    Format format = Grey8;

    bool isEmpty() const { return bits == nullptr || width <= 0 || height <= 0; }
};

}  // namespace station
