#pragma once

namespace acquire_sim {

// A knee seen from the front, as a radiographer would place it on the plate:
// soft tissue of thigh and calf, femur with its condyles, the tibial plateau
// and shaft, the fibula and the patella over the femur. Bones have a dense
// cortex around a lighter medulla. Coordinates are millimetres from the
// centre of the plate, y growing towards the feet.
class KneePhantom {
public:
    // The attenuation along the ray through (x, y): the sum of the linear
    // attenuation coefficients (1/mm) times the path lengths (mm).
    double lineIntegral(double x, double y) const;
};

}  // namespace acquire_sim
