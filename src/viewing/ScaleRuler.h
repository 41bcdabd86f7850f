#pragma once

#include "dicom_toolkit/ToolkitImage.h"

#include <QSize>
#include <QString>
#include <optional>

namespace station {

// The millimetre scale burnt into a copy of an image: a ruler of the given
// length and its text, at the right edge of a portrait image (vertical) or
// at the bottom edge of any other (horizontal). Both are light grey labels
// in the image's pixel coordinates.
class ScaleRuler {
public:
    static constexpr quint32 LightGrey = 0xCCCCCC;
    static constexpr int SmallestLength = 1;
    static constexpr int LargestLength = 499;

    struct Labels {
        ToolkitLabel ruler;
        ToolkitLabel text;
    };

    // A typed length: whole or decimal digits, 1 to 499 (mm); none otherwise.
    static std::optional<int> customLength(const QString& answer);
    // Millimetres per pixel: the first value of Pixel Spacing (0028,0030),
    // read with "." as the decimal point; 0 when absent or not a number.
    static double pixelSpacing(const ToolkitImage& image);
    // Pixels a length covers, rounded up.
    static int rulerPixels(double millimetres, double spacing);
    static Labels labelsFor(int millimetres, double spacing, QSize image);
};

}  // namespace station
