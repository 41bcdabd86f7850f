#pragma once

#include <QtGlobal>
#include <cstddef>

namespace station {

// Read access to the pixels of an image, for renderers: frames follow each
// other, rows follow each other without padding, samples of a colour pixel
// are interleaved (R, G, B). Valid until the image's pixels change.
struct ToolkitPixels {
    const void* data = nullptr;
    int width = 0;
    int height = 0;
    int frames = 0;
    int samplesPerPixel = 1;  // 1 grey, 3 RGB
    int bitsAllocated = 0;    // 8 or 16
    int bitsStored = 0;
    bool isSigned = false;    // 16-bit values are then two's complement

    // The largest pixel buffer (1 GiB) and side of an image the toolkit takes:
    // whoever reads pixels from outside refuses more before allocating.
    static constexpr std::size_t MaxBytes = std::size_t(1) << 30;
    static constexpr int MaxSide = 65535;

    bool isEmpty() const { return data == nullptr || width <= 0 || height <= 0; }
    // The same buffer in the same layout: what caches of rendered pixels key on.
    bool operator==(const ToolkitPixels&) const = default;
    std::size_t bytesPerSample() const { return bitsAllocated > 8 ? 2 : 1; }
    std::size_t rowBytes() const { return std::size_t(width) * samplesPerPixel * bytesPerSample(); }
    std::size_t frameBytes() const { return rowBytes() * std::size_t(height); }

    // Frame 1 is the first frame.
    const quint8* frame8(int frame = 1) const
    {
        return static_cast<const quint8*>(data) + frameBytes() * std::size_t(frame - 1);
    }
    const quint16* frame16(int frame = 1) const { return reinterpret_cast<const quint16*>(frame8(frame)); }
};

}  // namespace station
