#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace acquire_sim {

// Writes 16-bit grey pixels (row by row) as an uncompressed TIFF with the
// pixel pitch as its resolution, under "<path>.partial" first, flushed to the
// disk and then renamed to path. False with a reason when anything failed;
// nothing is left behind then.
bool writeDetectorTiff(const std::string& path, const std::vector<std::uint16_t>& pixels, int width, int height,
                       double pitchMm, std::string& error);

}  // namespace acquire_sim
