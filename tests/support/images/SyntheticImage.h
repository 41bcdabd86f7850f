/*
 * Holds test pixels in one of two vectors, words for 16-bit or bytes for 8-bit storage, chosen by
 * wide, and pixels() hands out a ToolkitPixels view into whichever is active. The view points into
 * vector storage, so it stays valid only while the image lives and that vector is not resized.
 */
#pragma once

#include "rendering/ToolkitPixels.h"

#include <QtGlobal>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace station::test {

// Pixels made up in the test, held by value and viewed as ToolkitPixels.
struct SyntheticImage {
    int width = 0;
    int height = 0;
    // Samples per pixel; pixels() does not check that the active vector holds width * height *
    // samples values.
    int samples = 1;
    int bitsStored = 16;
    bool isSigned = false;
    // Picks words and 16 bits allocated, or bytes and 8; the other vector is ignored.
    bool wide = true;
    std::vector<quint16> words;
    std::vector<quint8> bytes;

    ToolkitPixels pixels() const
    {
        ToolkitPixels p;
        p.data = wide ? static_cast<const void*>(words.data()) : static_cast<const void*>(bytes.data());
        p.width = width;
        p.height = height;
        p.frames = 1;
        p.samplesPerPixel = samples;
        p.bitsAllocated = wide ? 16 : 8;
        p.bitsStored = bitsStored;
        p.isSigned = isSigned;
        return p;
    }

    // Values are given row by row and cut to 8 bits, so 300 becomes 44; their count is not checked
    // against the size.
    static SyntheticImage bytesOf(int width, int height, std::initializer_list<int> values, int samples = 1)
    {
        SyntheticImage image;
        image.width = width;
        image.height = height;
        image.samples = samples;
        image.bitsStored = 8;
        image.wide = false;
        for (int v : values)
            image.bytes.push_back(quint8(v));
        return image;
    }

    // A detector-like 16-bit picture: smooth gradients, a few sharp edges and
    // noise from a fixed seed, within 0 .. (1 << bits) - 1.
    static SyntheticImage detector(int width, int height, int bits = 14, bool isSigned = false)
    {
        SyntheticImage image;
        image.width = width;
        image.height = height;
        image.bitsStored = bits;
        image.isSigned = isSigned;
        image.words.resize(std::size_t(width) * height);
        // bits 14 gives 16383.
        const int top = (1 << bits) - 1;
        quint32 seed = 12345;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // A linear congruential step from a fixed seed, so equal arguments always give the
                // same picture.
                seed = seed * 1664525u + 1013904223u;
                // A horizontal ramp up to top/2 plus a vertical one up to top/4.
                int v = (x * top / 2) / width + (y * top / 4) / height;
                // Blocks 37 wide and 53 tall lie on diagonal bands; every third band is raised by
                // top/5, giving sharp edges.
                if ((x / 37 + y / 53) % 3 == 0)
                    v += top / 5;
                // The seed's top byte minus 128 adds noise in -128..127 before clamping.
                v += int(seed >> 24) - 128;
                v = std::clamp(v, 0, top);
                // Shifts the range to centre on zero: bits 14 gives -8192..8191, kept as two's
                // complement bits in the quint16.
                if (isSigned)
                    v -= (top + 1) / 2;
                image.words[std::size_t(y) * width + x] = quint16(v);
            }
        }
        return image;
    }
};

}  // namespace station::test
