/*
 * Runs MultiScaleEnhancer directly on made-up 8- and 16-bit buffers. withGains builds settings
 * from a gain list, a noise level and a kernel, and step makes a vertical edge. stepContrast
 * measures the edge height and deviation the spread of a patch. run takes the input and output
 * buffers, the size and the largest value, and returns an outcome with the estimated noise
 * deviation and the number of levels used. The tests check contrast against gain, clamping, noise
 * sparing, the per-band change limit, in-place runs and tiny images.
 */
#include "enhancement/MultiScaleEnhancer.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

using namespace station;

namespace {

EnhancementSettings withGains(std::vector<double> gains, double noise = 0, int kernel = 16)
{
    EnhancementSettings s;
    s.kernel = kernel;
    s.gains = std::move(gains);
    s.noise = noise;
    // limit is a fraction of the range per band (0.01 of 4095 is 41), so 1.0 allows a band to
    // change by as much as the whole range.
    s.limit = 1.0;
    return s;
}

// A vertical step from low to high at column width / 2.
template <class T>
std::vector<T> step(int width, int height, int low, int high)
{
    std::vector<T> v(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v[std::size_t(y) * width + x] = T(x < width / 2 ? low : high);
    return v;
}

// The difference between the values three pixels either side of the step, on the middle row.
template <class T>
int stepContrast(const std::vector<T>& v, int width, int height)
{
    const std::size_t row = std::size_t(height / 2) * width;
    // For width 256 these are columns 130 and 125. On an untouched step the result is high - low,
    // for example 2000.
    return int(v[row + width / 2 + 2]) - int(v[row + width / 2 - 3]);
}

// Population standard deviation over columns x0 to x1-1 and rows y0 to y1-1, computed from the sum
// and the sum of squares.
double deviation(const std::vector<quint16>& v, int width, int x0, int x1, int y0, int y1)
{
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double s = v[std::size_t(y) * width + x];
            sum += s;
            sum2 += s * s;
            ++n;
        }
    const double mean = sum / n;
    return std::sqrt(sum2 / n - mean * mean);
}

}  // namespace

TEST(MultiScaleEnhancer, RaisesStepContrastMoreAtHigherGainsAndLeavesFlatAreas)
{
    const int w = 256, h = 128;
    const auto image = step<quint16>(w, h, 1000, 3000);
    int previous = stepContrast(image, w, h);
    EXPECT_EQ(previous, 2000);
    // Each larger gain must add more than 50 to the contrast, starting from 2000.
    for (double gain : {1.3, 1.7, 2.2}) {
        SCOPED_TRACE(gain);
        std::vector<quint16> out(image.size());
        MultiScaleEnhancer(withGains({gain})).run(image.data(), out.data(), w, h, 4095);
        const int contrast = stepContrast(out, w, h);
        EXPECT_GT(contrast, previous + 50);
        previous = contrast;
        // Far from the step nothing changes.
        EXPECT_EQ(out[std::size_t(h / 2) * w + 10], 1000);
        EXPECT_EQ(out[std::size_t(h / 2) * w + w - 10], 3000);
    }
}

TEST(MultiScaleEnhancer, ClampsAtBothEndsOfTheRangeWithoutWrapping)
{
    const int w = 128, h = 64;
    {
        // The step spans the whole 12-bit range, so any boost pushes past 0 or 4095. Every pixel
        // on the row must stay at its end.
        const auto image = step<quint16>(w, h, 0, 4095);
        std::vector<quint16> out(image.size());
        MultiScaleEnhancer(withGains({3.0, 3.0})).run(image.data(), out.data(), w, h, 4095);
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(out[std::size_t(h / 2) * w + x], x < w / 2 ? 0 : 4095) << "column " << x;
    }
    {
        const auto image = step<quint8>(w, h, 0, 255);
        std::vector<quint8> out(image.size());
        // 8-bit data, run without a largest value, must clamp at 0 and 255.
        MultiScaleEnhancer(withGains({3.0, 3.0})).run(image.data(), out.data(), w, h);
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(out[std::size_t(h / 2) * w + x], x < w / 2 ? 0 : 255) << "column " << x;
    }
    {
        // Full 16-bit range: 65535 must not come back as a small value.
        const auto image = step<quint16>(w, h, 20000, 65535);
        std::vector<quint16> out(image.size());
        MultiScaleEnhancer(withGains({3.0})).run(image.data(), out.data(), w, h, 65535);
        // Column w/2 is the first high pixel and must stay at 65535, while the last low pixel must
        // be pushed below 20000.
        EXPECT_EQ(out[std::size_t(h / 2) * w + w / 2], 65535);
        EXPECT_LT(out[std::size_t(h / 2) * w + w / 2 - 1], 20000);
    }
}

TEST(MultiScaleEnhancer, NoiseLimitSparesNoiseButNotStructure)
{
    // A step with Gaussian noise of deviation 20 on both sides.
    const int w = 256, h = 256;
    auto image = step<quint16>(w, h, 1000, 3000);
    // The fixed seed 7 makes the noisy image the same on every run.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 20);
    for (auto& v : image)
        v = quint16(std::lround(v + noise(random)));

    std::vector<quint16> plain(image.size()), limited(image.size());
    MultiScaleEnhancer(withGains({2.0}, 0)).run(image.data(), plain.data(), w, h, 4095);
    // Noise level 3 on the second run. The estimated noise deviation must fall between 5 and 30
    // around the true 20.
    const auto outcome = MultiScaleEnhancer(withGains({2.0}, 3)).run(image.data(), limited.data(), w, h, 4095);
    EXPECT_GT(outcome.noiseDeviation, 5);
    EXPECT_LT(outcome.noiseDeviation, 30);

    // Columns 10 to 99 and rows 10 to 245 are flat on the low side, away from the step and the
    // borders.
    const double before = deviation(image, w, 10, 100, 10, 246);
    const double withoutLimit = deviation(plain, w, 10, 100, 10, 246);
    const double withLimit = deviation(limited, w, 10, 100, 10, 246);
    // Without the noise level the flat noise must grow by over half. With it, the noise must grow
    // by less than a quarter.
    EXPECT_GT(withoutLimit, before * 1.5);
    EXPECT_LT(withLimit, before * 1.25);
    // The step (100 deviations high) keeps nearly all of its boost.
    auto meanContrast = [&](const std::vector<quint16>& v) {
        double sum = 0;
        for (int y = 10; y < h - 10; ++y)
            sum += int(v[std::size_t(y) * w + w / 2 + 2]) - int(v[std::size_t(y) * w + w / 2 - 3]);
        return sum / (h - 20);
    };
    // The limited run must keep over 80% of the extra contrast the plain run added. If the plain
    // run reaches 2600, the limited run must exceed 2480.
    EXPECT_GT(meanContrast(limited), 2000 + 0.8 * (meanContrast(plain) - 2000));
}

TEST(MultiScaleEnhancer, ChangeLimitBoundsTheOvershoot)
{
    const int w = 128, h = 64;
    const auto image = step<quint16>(w, h, 1000, 3000);
    auto settings = withGains({4.0, 4.0, 4.0});
    settings.limit = 0.01;  // 41 per band of a 4095 range, four bands
    std::vector<quint16> out(image.size());
    MultiScaleEnhancer(settings).run(image.data(), out.data(), w, h, 4095);
    for (int x = 0; x < w; ++x) {
        const int v = out[std::size_t(h / 2) * w + x];
        // Each pixel may move at most 4 * 41 + 1 = 165.
        EXPECT_LE(std::abs(v - image[std::size_t(h / 2) * w + x]), 4 * 41 + 1) << "column " << x;
    }
}

TEST(MultiScaleEnhancer, InPlaceGivesTheSameResultAndTinyImagesAreCopied)
{
    const int w = 97, h = 61;  // odd sizes: every level has a lone last row and column
    std::vector<quint16> image(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image[std::size_t(y) * w + x] = quint16(((x / 8 + y / 8) % 2) * 2000 + 500);
    const MultiScaleEnhancer enhancer(withGains({1.8, 1.5}, 0, 8), 2);
    std::vector<quint16> out(image.size());
    enhancer.run(image.data(), out.data(), w, h, 4095);
    auto inPlace = image;
    // Running with input and output as the same buffer must give the same result as separate
    // buffers.
    enhancer.run(inPlace.data(), inPlace.data(), w, h, 4095);
    EXPECT_EQ(inPlace, out);
    // The checkerboard must actually change, so the equality above proves something.
    EXPECT_NE(out, image);
    EXPECT_EQ(enhancer.levelsFor(w, h), 3);

    // Images of side 1 to 3 use no levels and come back unchanged.
    for (int side : {1, 2, 3}) {
        std::vector<quint16> tiny(std::size_t(side) * side, 1234), result(tiny.size());
        const auto outcome = enhancer.run(tiny.data(), result.data(), side, side, 4095);
        EXPECT_EQ(outcome.levels, 0);
        EXPECT_EQ(result, tiny);
    }
}
