#pragma once

#include "KneePhantom.h"

#include <cstdint>
#include <vector>

namespace acquire_sim {

// What a flat-panel detector delivers for one exposure of the phantom: the
// quanta that pass (with their Poisson noise and the anode heel effect), a
// little blur from the scintillator, then the log conversion of the read-out
// into 14 bits on top of the detector's dark offset and its column pattern.
// Bone comes out bright and air dark, as detector images are shown.
class DetectorExposure {
public:
    struct Geometry {
        int width = 2000;
        int height = 2400;
        double pitchMm = 0.15;
    };

    static constexpr int DarkOffset = 96;
    static constexpr int MaxValue = 16383;

    DetectorExposure(Geometry geometry, unsigned seed) : geometry_(geometry), seed_(seed) {}

    // Row by row, width * height values.
    std::vector<std::uint16_t> expose(const KneePhantom& phantom) const;

private:
    Geometry geometry_;
    unsigned seed_;
};

}  // namespace acquire_sim
