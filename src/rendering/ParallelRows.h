#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace station {

// Spreads the rows of a raster over a few threads, the calling one included,
// and returns when every band is done. The work must not throw: anything it
// needs is allocated before the bands start.
class ParallelRows {
public:
    // Threads worth using on this machine (at most four: the rendering is
    // memory bound beyond that).
    static int defaultThreads()
    {
        const unsigned hardware = std::thread::hardware_concurrency();
        return std::clamp(int(hardware), 1, 4);
    }

    // Band b of n covers rows [rows * b / n, rows * (b + 1) / n).
    static int bandBegin(int rows, int band, int bands) { return int(static_cast<long long>(rows) * band / bands); }

    // work(band, begin, end) for bands 0 .. bands - 1.
    template <class Work>
    static void run(int bands, int rows, Work&& work)
    {
        bands = std::clamp(bands, 1, std::max(1, rows));
        if (bands == 1) {
            work(0, 0, rows);
            return;
        }
        std::vector<std::thread> helpers;
        helpers.reserve(std::size_t(bands - 1));
        for (int b = 1; b < bands; ++b)
            helpers.emplace_back([&work, b, bands, rows] {
                work(b, bandBegin(rows, b, bands), bandBegin(rows, b + 1, bands));
            });
        work(0, 0, bandBegin(rows, 1, bands));
        for (std::thread& helper : helpers)
            helper.join();
    }
};

}  // namespace station
