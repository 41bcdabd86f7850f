/*
 * Builds single-frame grey ToolkitImages from a per-pixel function, stored in 8 bits when
 * bitsStored is at most 8 and in 16 bits otherwise.
 */
#include "support/images/TestImages.h"

#include <vector>

namespace station::test {

ToolkitImage greyImage(int width, int height, const std::function<int(int x, int y)>& value, int bitsStored)
{
    // bitsStored 12, for example, picks the 16-bit vector; each value is cut to the chosen width,
    // so 300 in 8-bit storage becomes 44.
    const bool bytes = bitsStored <= 8;
    std::vector<quint16> words(bytes ? 0 : std::size_t(width) * height);
    std::vector<quint8> octets(bytes ? std::size_t(width) * height : 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * width + x;
            if (bytes)
                octets[i] = quint8(value(x, y));
            else
                words[i] = quint16(value(x, y));
        }
    }
    ToolkitPixels p;
    p.data = bytes ? static_cast<const void*>(octets.data()) : static_cast<const void*>(words.data());
    p.width = width;
    p.height = height;
    p.frames = 1;
    p.samplesPerPixel = 1;
    p.bitsAllocated = bytes ? 8 : 16;
    p.bitsStored = bitsStored;
    ToolkitImage image;
    image.setPixels(p);  // copies the samples
    return image;
}

ToolkitImage flatGreyImage(int width, int height, int value, int bitsStored)
{
    // Every pixel gets the same value.
    return greyImage(width, height, [value](int, int) { return value; }, bitsStored);
}

}  // namespace station::test
