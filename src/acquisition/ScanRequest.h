#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

namespace station {

class SaneSource;

// What a scan without the scanner's dialog asks for: resolution, pixel type
// and area, from the "Scanner" settings.
struct ScanRequest {
    enum class PixelType { BlackWhite = 0, Grey = 1, Colour = 2 };

    double resolution = 300;  // dots per inch, across and down
    PixelType pixelType = PixelType::Colour;
    QRectF area;  // left, top, right, bottom in the scanner's units; a zero right or bottom: the whole area

    // "BW" is black and white, "GREY" grey, any other text colour (24 bits);
    // compared exactly, so "grey" means colour.
    static PixelType pixelTypeFor(const QString& colorType);
    // The scanner's mode for a pixel type among the ones it offers: its
    // "Lineart", "Gray" or "Color", or a name that says the same ("Binary",
    // "Grayscale", "24bit Color"). "" when it offers none.
    static QString modeFor(PixelType type, const QStringList& offered);

    // Sets the open scanner up, in this order: the area (the whole one
    // unless given), the resolution, the mode, and 8 bits a sample for grey
    // and colour (a scanner that refuses it keeps its own depth). Black and
    // white on a scanner without a line-art mode is grey at 1 bit a sample.
    // Throws StationError when the area, the resolution or the mode is
    // refused.
    void applyTo(SaneSource& source) const;
};

}  // namespace station
