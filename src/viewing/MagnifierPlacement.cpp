/*
 * Places the magnifier: displayThousandths gives its 250-pixel window around the cursor in
 * thousandths of the viewer's size, and scrollFor maps a stored pixel through flip and quarter
 * turns with displayedPoint and scales it by the magnifier's zoom so that it lands under the
 * cursor.
 */
#include "viewing/MagnifierPlacement.h"

#include <cmath>

namespace station {

QRect MagnifierPlacement::displayThousandths(QPoint cursor, QSize viewer)
{
    // A zero or negative viewer size counts as 1, so the division never divides by zero.
    const int w = viewer.width() > 0 ? viewer.width() : 1;
    const int h = viewer.height() > 0 ? viewer.height() : 1;
    const auto scaled = [](int value, int size) { return int(std::nearbyint(value * 1000.0 / size)); };
    // Cursor x 500 in a viewer 1000 wide gives left 375 and right 625.
    return QRect(QPoint(scaled(cursor.x() - Half, w), scaled(cursor.y() - Half, h)),
                 QPoint(scaled(cursor.x() + Half, w), scaled(cursor.y() + Half, h)));
}

QPointF MagnifierPlacement::displayedPoint(QPointF stored, QSize imageSize, int rotation, int flip)
{
    const double sx = imageSize.width();
    const double sy = imageSize.height();
    double px = stored.x();
    double py = stored.y();
    // Bit 1 of flip mirrors horizontally, bit 2 vertically, both before the turn.
    if (flip & 1)
        px = sx - px;
    if (flip & 2)
        py = sy - py;
    switch (rotation & 3) {
    case 1:
        // One quarter turn of a 100 x 50 image takes (10, 20) to (20, 90).
        return {py, sx - px};
    case 2:
        return {sx - px, sy - py};
    case 3:
        return {sy - py, px};
    default:
        return {px, py};
    }
}

QPoint MagnifierPlacement::scrollFor(QPointF stored, QSize imageSize, const ToolkitDisplay& magnifier,
                                     QPoint cursorInWindow)
{
    const QPointF shown = displayedPoint(stored, imageSize, magnifier.rotation, magnifier.flip);
    return QPoint(int(std::nearbyint(magnifier.zoom * shown.x() - cursorInWindow.x())),
                  int(std::nearbyint(magnifier.zoom * shown.y() - cursorInWindow.y())));
}

}  // namespace station
