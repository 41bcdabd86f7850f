#include "KneePhantom.h"

#include <algorithm>
#include <cmath>

namespace acquire_sim {

namespace {

// Effective attenuation at the mean energy of a 60-70 kV beam.
constexpr double SoftTissue = 0.021;
constexpr double Cortex = 0.060;
constexpr double Medulla = 0.030;

double sq(double v) { return v * v; }

// Chord through an ellipsoid of half-axes (a across, b along the leg, c in
// depth) centred at (cx, cy), for the ray at (x, y).
double ellipsoidChord(double x, double y, double cx, double cy, double a, double b, double c)
{
    const double r = 1.0 - sq((x - cx) / a) - sq((y - cy) / b);
    return r > 0 ? 2.0 * c * std::sqrt(r) : 0.0;
}

// Chord through a round shaft of the given radius whose centre line is x = cx.
double shaftChord(double x, double cx, double radius)
{
    const double r = sq(radius) - sq(x - cx);
    return r > 0 ? 2.0 * std::sqrt(r) : 0.0;
}

// Smooth step from 0 at e0 to 1 at e1.
double blend(double e0, double e1, double v)
{
    const double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// A bone part: the cortex is the outer shape, the medulla the inner one.
double bone(double outer, double inner) { return Cortex * (outer - inner) + Medulla * inner; }

}  // namespace

double KneePhantom::lineIntegral(double x, double y) const
{
    // Soft tissue: the thigh narrows towards the knee, the calf bulges below
    // it; the cross-section is an ellipse as deep as it is wide.
    const double halfWidth = 56.0 + 0.08 * std::max(0.0, -60.0 - y)
                             + 9.0 * std::exp(-sq((y - 110.0) / 70.0)) * blend(10.0, 70.0, y) + 1.5 * std::sin(y / 37.0);
    double mu = 0;
    const double dx = x - 3.0;
    if (std::abs(dx) < halfWidth)
        mu += SoftTissue * 2.0 * halfWidth * std::sqrt(1.0 - sq(dx / halfWidth));

    // Femur: the shaft flares into the metaphysis, whose cortex thins, and
    // gives way to the two condyles just above the joint space at y = 0.
    if (y < 0) {
        const double flare = blend(-120.0, -45.0, y);
        const double radius = 13.0 + 15.0 * flare;
        const double inner = radius * (0.58 + 0.3 * flare);
        const double shaftWeight = 1.0 - blend(-46.0, -30.0, y);
        mu += shaftWeight * bone(shaftChord(x, -2.0, radius), shaftChord(x, -2.0, inner));
        mu += bone(ellipsoidChord(x, y, -21.0, -21.0, 22.0, 20.0, 26.0), ellipsoidChord(x, y, -21.0, -21.0, 19.0, 17.0, 23.0));
        mu += bone(ellipsoidChord(x, y, 18.0, -20.0, 21.0, 19.0, 25.0), ellipsoidChord(x, y, 18.0, -20.0, 18.0, 16.0, 22.0));
        // The notch between the condyles.
        mu -= Medulla * ellipsoidChord(x, y, -1.0, -6.0, 6.0, 9.0, 10.0);
        // Patella, seen through the femur.
        mu += bone(ellipsoidChord(x, y, 3.0, -40.0, 21.0, 24.0, 10.0), ellipsoidChord(x, y, 3.0, -40.0, 18.0, 21.0, 8.0));
    }
    // Tibia: a broad plateau below the joint space with a thin cortex,
    // narrowing into the shaft.
    if (y > 5) {
        const double plateau = 1.0 - blend(14.0, 95.0, y);
        const double radius = 14.0 + 24.0 * plateau;
        const double depth = 15.0 + 13.0 * plateau;
        const double innerRatio = 0.6 + 0.28 * plateau;
        const double cx = -1.0 + 2.0 * plateau;
        const double r = sq(radius) - sq(x - cx);
        if (r > 0) {
            const double outer = 2.0 * depth * std::sqrt(r) / radius;
            const double innerRadius = radius * innerRatio;
            const double ri = sq(innerRadius) - sq(x - cx);
            const double inner = ri > 0 ? 2.0 * depth * innerRatio * std::sqrt(ri) / innerRadius : 0.0;
            // The plateau's upper edge is rounded off.
            mu += bone(outer, inner) * blend(5.0, 10.0, y);
        }
    }
    // Fibula: thin, beside the tibia, its head a little below the plateau.
    if (y > 26)
        mu += bone(shaftChord(x, 41.0, 6.0 + 4.0 * std::exp(-sq((y - 38.0) / 12.0))), shaftChord(x, 41.0, 3.2))
              * blend(26.0, 33.0, y);
    return std::max(0.0, mu);
}

}  // namespace acquire_sim
