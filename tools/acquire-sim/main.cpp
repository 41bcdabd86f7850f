// acquire-sim: stands in for the acquisition program of a flat-panel
// detector. The station starts it as "<program> <target path>" and does not
// wait; after a short delay (the exposure and read-out) it writes one 16-bit
// detector image of a knee phantom to the target path as a TIFF with the
// detector's resolution.
//
//   acquire-sim [--delay MS] [--size WxH] [--pitch MM] [--seed N] <target path>
//
// The station passes the target unquoted, so a path with blanks arrives as
// several arguments: every argument that is not an option is part of it.
// The picture is written under "<target>.partial" and renamed when complete,
// so the station's inbox never sees half a file.
#include "DetectorExposure.h"
#include "KneePhantom.h"
#include "TiffOutput.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: acquire-sim [--delay MS] [--size WxH] [--pitch MM] [--seed N] <target path>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int delayMs = 1500;
    acquire_sim::DetectorExposure::Geometry geometry;
    unsigned seed = std::random_device{}();
    std::string target;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--delay" && hasValue) {
            delayMs = std::atoi(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &geometry.width, &geometry.height) != 2)
                return usage();
        } else if (arg == "--pitch" && hasValue) {
            geometry.pitchMm = std::atof(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else {
            target += (target.empty() ? "" : " ") + arg;
        }
    }
    if (target.empty() || geometry.width < 16 || geometry.height < 16 || geometry.width > 8192
        || geometry.height > 8192 || !(geometry.pitchMm > 0.01 && geometry.pitchMm < 2.0) || delayMs < 0)
        return usage();

    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    const acquire_sim::DetectorExposure exposure(geometry, seed);
    const std::vector<std::uint16_t> pixels = exposure.expose(acquire_sim::KneePhantom());
    std::string error;
    if (!acquire_sim::writeDetectorTiff(target, pixels, geometry.width, geometry.height, geometry.pitchMm, error)) {
        std::fprintf(stderr, "acquire-sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
