#pragma once

namespace station {

// Lengths of the window design are twips: 15 to a screen pixel.
struct Twips {
    static constexpr int PerPixel = 15;
    static constexpr int toPixels(int twips) { return twips / PerPixel; }
    static constexpr int fromPixels(int pixels) { return pixels * PerPixel; }
};

}  // namespace station
