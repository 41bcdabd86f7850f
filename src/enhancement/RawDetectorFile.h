#pragma once

#include "rendering/ToolkitPixels.h"

#include <QString>
#include <vector>

namespace station {

// A detector RAW file: width x height grey samples without a header, two
// bytes each (little endian) or one byte each; the file's size tells which.
class RawDetectorFile {
public:
    // Throws StationError: 53 when missing, 75 when unreadable or not a
    // regular file, 13 when its size fits neither sample size, 7 when its
    // pixels would exceed the toolkit's limit (nothing is read then).
    static RawDetectorFile read(const QString& path, int width, int height);

    // Valid while this object lives. Bits Stored follows the largest sample
    // (at least 9 for two-byte samples).
    ToolkitPixels pixels() const;

private:
    std::vector<quint8> bytes_;
    int width_ = 0;
    int height_ = 0;
    int bitsAllocated_ = 16;
    int bitsStored_ = 16;
};

}  // namespace station
