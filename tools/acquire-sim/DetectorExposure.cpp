#include "DetectorExposure.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace acquire_sim {

namespace {
// Quanta per pixel in the open beam, and how many log units fill the range.
constexpr double OpenBeamQuanta = 24000.0;
constexpr double LogRange = 5.6;
}  // namespace

std::vector<std::uint16_t> DetectorExposure::expose(const KneePhantom& phantom) const
{
    const int w = geometry_.width;
    const int h = geometry_.height;
    std::mt19937 random(seed_);
    std::normal_distribution<double> unit(0.0, 1.0);

    // Quanta reaching each pixel. The heel effect makes the anode side (top)
    // about 12 % weaker than the cathode side.
    std::vector<float> quanta(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const double ymm = (y - h / 2.0) * geometry_.pitchMm;
        const double heel = 1.0 - 0.12 * (1.0 - double(y) / h);
        for (int x = 0; x < w; ++x) {
            const double xmm = (x - w / 2.0) * geometry_.pitchMm;
            const double mean = OpenBeamQuanta * heel * std::exp(-phantom.lineIntegral(xmm, ymm));
            // Poisson noise; at these counts the normal approximation is exact enough.
            quanta[std::size_t(y) * w + x] = float(std::max(1.0, mean + std::sqrt(mean) * unit(random)));
        }
    }

    // Light spread in the scintillator: a 3 x 3 kernel weighted to the centre.
    std::vector<float> spread(quanta.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0, weight = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = std::clamp(x + dx, 0, w - 1);
                    const int sy = std::clamp(y + dy, 0, h - 1);
                    const double k = (dx == 0 ? 2.0 : 1.0) * (dy == 0 ? 2.0 : 1.0);
                    sum += k * quanta[std::size_t(sy) * w + sx];
                    weight += k;
                }
            spread[std::size_t(y) * w + x] = float(sum / weight);
        }

    // Read-out: each column amplifier has its own small offset.
    std::vector<int> columnOffset(w);
    std::uniform_int_distribution<int> pattern(-5, 5);
    for (int& c : columnOffset)
        c = DarkOffset + pattern(random);

    std::vector<std::uint16_t> values(quanta.size());
    const double scale = (MaxValue - DarkOffset - 200) / LogRange;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const double attenuation = std::log(OpenBeamQuanta / spread[i]);
            const double v = columnOffset[x] + scale * std::max(0.0, attenuation) + 2.0 * unit(random);
            values[i] = std::uint16_t(std::clamp(std::lround(v), 0L, long(MaxValue)));
        }
    return values;
}

}  // namespace acquire_sim
