/*
 * Resolves the zoom and scroll in effect and converts points and rectangles between stored,
 * displayed and panel coordinates. The constructor settles zoom and scroll once, either fitted and
 * centred or taken from the display state, and every later conversion uses those values. Stored to
 * panel runs flip, then quarter turn, then scale and scroll; the inverse runs the same steps
 * backwards. Rectangles map their two corners and are normalised afterwards.
 */
#include "rendering/ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace station {

namespace {

// Zooms beyond these are certainly a caller's slip; they would make the
// sampling tables meaningless, so the geometry holds them at the edge.
constexpr double SmallestUsableZoom = 1.0 / 1024;
constexpr double LargestUsableZoom = 1024;

// A non-finite or non-positive zoom becomes 1.0; anything else is held within 1/1024 .. 1024.
double usableZoom(double zoom)
{
    if (!std::isfinite(zoom) || zoom <= 0)
        return 1.0;
    return std::clamp(zoom, SmallestUsableZoom, LargestUsableZoom);
}

}  // namespace

// Negative sizes are raised to zero, and rotation and flip are masked to 0..3, so the switches
// below never meet other values.
ViewGeometry::ViewGeometry(QSize imageSize, const ToolkitDisplay& display, QSize panelSize)
    : image_(imageSize.expandedTo(QSize(0, 0))), panel_(panelSize.expandedTo(QSize(0, 0))),
      rotation_(display.rotation & 3), flip_(display.flip & 3)
{
    if (display.fitToWindow) {
        // Example: a 512 x 256 image turned once shows as 256 x 512; in a 400 x 400 panel the zoom
        // is min(1.5625, 0.78125) = 0.78125, giving a scroll of (-100, 0).
        zoom_ = usableZoom(fitZoom(displayedSize(), panel_));
        const QSize shown = displayedSize();
        // Centred: negative scroll where the panel is larger than the image.
        scroll_ = QPointF(std::nearbyint((zoom_ * shown.width() - panel_.width()) / 2),
                          std::nearbyint((zoom_ * shown.height() - panel_.height()) / 2));
    } else {
        zoom_ = usableZoom(display.zoom);
        scroll_ = QPointF(display.scrollX, display.scrollY);
    }
}

QSize ViewGeometry::displayedSize() const
{
    return (rotation_ & 1) ? image_.transposed() : image_;
}

void ViewGeometry::reportInEffect(ToolkitDisplay& display) const
{
    display.zoomInEffect = zoom_;
    display.scrollXInEffect = static_cast<int>(std::nearbyint(scroll_.x()));
    display.scrollYInEffect = static_cast<int>(std::nearbyint(scroll_.y()));
}

QPointF ViewGeometry::storedToDisplayed(QPointF stored) const
{
    const double w = image_.width();
    const double h = image_.height();
    double u = (flip_ & 1) ? w - stored.x() : stored.x();
    double v = (flip_ & 2) ? h - stored.y() : stored.y();
    switch (rotation_) {
    case 1:  // a quarter turn left: the right edge comes to the top
        // Example: with w = 10, stored (2, 3) lands at (3, 8).
        return QPointF(v, w - u);
    case 2:
        return QPointF(w - u, h - v);
    case 3:  // a quarter turn right: the left edge comes to the top
        return QPointF(h - v, u);
    default:
        return QPointF(u, v);
    }
}

// Undoes the turn before the flip, the reverse of the order in storedToDisplayed.
QPointF ViewGeometry::displayedToStored(QPointF displayed) const
{
    const double w = image_.width();
    const double h = image_.height();
    const double a = displayed.x();
    const double b = displayed.y();
    double u = a;
    double v = b;
    switch (rotation_) {
    case 1:
        u = w - b;
        v = a;
        break;
    case 2:
        u = w - a;
        v = h - b;
        break;
    case 3:
        u = b;
        v = h - a;
        break;
    default:
        break;
    }
    if (flip_ & 1)
        u = w - u;
    if (flip_ & 2)
        v = h - v;
    return QPointF(u, v);
}

QPointF ViewGeometry::storedToPanel(QPointF stored) const
{
    const QPointF d = storedToDisplayed(stored);
    // Displayed coordinates are scaled by the zoom and then shifted back by the scroll.
    return QPointF(d.x() * zoom_ - scroll_.x(), d.y() * zoom_ - scroll_.y());
}

QPointF ViewGeometry::panelToStored(QPointF panel) const
{
    return displayedToStored(QPointF((panel.x() + scroll_.x()) / zoom_, (panel.y() + scroll_.y()) / zoom_));
}

QRectF ViewGeometry::storedToPanel(const QRectF& stored) const
{
    // Flips and turns can swap the corners, so without normalising the width or height could come
    // out negative.
    return QRectF(storedToPanel(stored.topLeft()), storedToPanel(stored.bottomRight())).normalized();
}

QRectF ViewGeometry::panelToStored(const QRectF& panel) const
{
    return QRectF(panelToStored(panel.topLeft()), panelToStored(panel.bottomRight())).normalized();
}

QRectF ViewGeometry::imageRectInPanel() const
{
    const QSize shown = displayedSize();
    return QRectF(-scroll_.x(), -scroll_.y(), zoom_ * shown.width(), zoom_ * shown.height());
}

double ViewGeometry::fitZoom(QSize displayedSize, QSize panelSize)
{
    // With an empty image or panel the zoom falls back to 1.0, which also avoids dividing by zero.
    if (displayedSize.isEmpty() || panelSize.isEmpty())
        return 1.0;
    return std::min(double(panelSize.width()) / displayedSize.width(),
                    double(panelSize.height()) / displayedSize.height());
}

double ViewGeometry::clampZoomFactor(double factor)
{
    // -1 is returned unchanged, because clamping would turn it into MinZoom.
    if (factor == -1)
        return factor;
    return std::clamp(factor, ToolkitDisplay::MinZoom, ToolkitDisplay::MaxZoom);
}

}  // namespace station
