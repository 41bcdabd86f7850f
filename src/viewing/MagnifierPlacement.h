#pragma once

#include "rendering/ToolkitDisplay.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace station {

// Where the magnifier goes: a 250 x 250 pixel window centred on the cursor
// that shows the image under it at twice the zoom.
class MagnifierPlacement {
public:
    static constexpr int Side = 250;
    static constexpr int Half = Side / 2;
    static constexpr double ZoomFactor = 2.0;

    // The window in thousandths of the viewer's size (left, top, right,
    // bottom given as QRect(QPoint(left, top), QPoint(right, bottom))).
    static QRect displayThousandths(QPoint cursor, QSize viewer);
    // The magnifier's point for a stored pixel position: flip, then the
    // quarter turns, as the image is displayed (sizes of the stored image).
    static QPointF displayedPoint(QPointF stored, QSize imageSize, int rotation, int flip);
    // The scroll that puts the stored point under the cursor: the point's
    // displayed position times the magnifier's zoom, less the cursor's offset
    // inside the magnifier's window (125 when the window sits exactly there).
    static QPoint scrollFor(QPointF stored, QSize imageSize, const ToolkitDisplay& magnifier, QPoint cursorInWindow);
};

}  // namespace station
