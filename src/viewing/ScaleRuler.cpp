/*
 * Parses a typed scale length and the image's pixel spacing, then places a light-grey ruler and
 * its caption in image pixel coordinates.
 */
#include "viewing/ScaleRuler.h"

#include <QLocale>
#include <cmath>

namespace station {

std::optional<int> ScaleRuler::customLength(const QString& answer)
{
    bool ok = false;
    // The C locale makes "." the only decimal point. The range is checked before rounding, so 0.5
    // is refused while 499.4 gives 499.
    const double value = QLocale::c().toDouble(answer.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value < SmallestLength || value > LargestLength)
        return std::nullopt;
    return int(std::nearbyint(value));
}

double ScaleRuler::pixelSpacing(const ToolkitImage& image)
{
    bool ok = false;
    // Only the part before the first backslash is used: "0.143\0.143" gives 0.143.
    const QString first = image.attribute(0x0028, 0x0030).section(QLatin1Char('\\'), 0, 0).trimmed();
    const double value = QLocale::c().toDouble(first, &ok);
    return ok && std::isfinite(value) && value > 0 ? value : 0;
}

int ScaleRuler::rulerPixels(double millimetres, double spacing)
{
    // Written as a negated test so that NaN is refused along with zero and negative spacing.
    if (!(spacing > 0))
        return 0;
    // 100 / 0.143 is 699.3: the ruler may not come out shorter than the length it claims.
    return int(std::ceil(millimetres / spacing - 1e-9));
}

ScaleRuler::Labels ScaleRuler::labelsFor(int millimetres, double spacing, QSize image)
{
    const int n = rulerPixels(millimetres, spacing);
    Labels l;
    l.text.kind = ToolkitLabel::Text;
    l.text.text = QString::number(millimetres) + QStringLiteral(" mm");
    l.text.fontName = QStringLiteral("Tahoma");
    l.text.fontSize = 36;
    l.text.scalesWithImage = true;
    l.text.width = 200;
    l.text.height = 50;
    l.text.foreColour = LightGrey;
    l.ruler.kind = ToolkitLabel::Ruler;
    l.ruler.scalesWithImage = true;
    l.ruler.foreColour = LightGrey;
    const double w = image.width();
    const double h = image.height();
    // Only a strictly taller image gets the vertical ruler; a square one gets the horizontal. At
    // spacing 0.143, 100 mm is 700 pixels, so on a 2000 x 3000 image it spans y 1150 to 1850 at x
    // 1995.
    if (image.width() < image.height()) {
        // The negative extent draws the tick side inward from the edge: leftward here, upward in
        // the horizontal case.
        l.ruler.width = -50;
        l.ruler.height = n;
        l.ruler.left = w - 5;
        l.ruler.top = h / 2 - n / 2.0;
        l.text.textAngle = 90;
        l.text.left = l.ruler.left - 160;
        l.text.top = h / 2;
    } else {
        l.ruler.width = n;
        l.ruler.height = -50;
        l.ruler.left = w / 2 - n / 2.0;
        l.ruler.top = h - 5;
        l.text.top = l.ruler.top - 110;
        l.text.left = w / 2;
    }
    // The end point is derived from the signed extents, so it lies 50 pixels inside the edge.
    l.ruler.endX = l.ruler.left + l.ruler.width;
    l.ruler.endY = l.ruler.top + l.ruler.height;
    return l;
}

}  // namespace station
