/*
 * Builds the green drag rectangle and turns a panel rectangle into whole stored pixels in two
 * steps. The first step clips it to the part of the panel the image covers under the zoom and
 * scroll in effect. The second maps it through the image's labelToPixels and rounds it to pixel
 * edges inside the image.
 */
#include "viewing/RegionRectangle.h"

#include <algorithm>
#include <cmath>

namespace station {

ToolkitLabel RegionRectangle::newLabel(double x, double y)
{
    ToolkitLabel label;
    label.kind = ToolkitLabel::Rectangle;
    label.left = x;
    label.top = y;
    // A zero-sized label at the press point; follow gives it its extent as the cursor moves.
    label.width = 0;
    label.height = 0;
    label.foreColour = Green;
    label.backColour = Green;
    label.fontName = QStringLiteral("Arial");
    label.fontSize = 12;
    label.lineWidth = 2;
    return label;
}

void RegionRectangle::follow(ToolkitLabel& label, double x, double y)
{
    label.width = x - label.left;
    label.height = y - label.top;
}

bool RegionRectangle::isNegligible(double width, double height)
{
    const auto within = [](double v, double low, double high) { return v >= low && v <= high; };
    // The two extents must share a sign to count as a click: width 3 with height -3 is a drag, and
    // so are 0 by 3 and 6 by 2.
    return (within(width, 1, 5) && within(height, 1, 5)) || (within(width, -5, -1) && within(height, -5, -1))
           || (width == 0 && height == 0);
}

QRectF RegionRectangle::normalised(const ToolkitLabel& label)
{
    return QRectF(label.left, label.top, label.width, label.height).normalized();
}

QRectF RegionRectangle::clipToShownImage(const QRectF& panelRect, const ToolkitImage& image)
{
    const ToolkitDisplay& d = image.display();
    // Scroll moves the image up and left, so with scroll 20 and zoom 0.5 a 1000-pixel-wide image
    // covers panel x from -20 to 480.
    const QRectF shown(-d.scrollXInEffect, -d.scrollYInEffect, d.zoomInEffect * image.displayedWidth(),
                       d.zoomInEffect * image.displayedHeight());
    const QRectF clipped = panelRect.normalized().intersected(shown);
    // A rectangle that only touches or misses the image has no area and becomes an empty QRectF.
    return clipped.isValid() ? clipped : QRectF();
}

QRect RegionRectangle::wholePixels(const ToolkitImage& image, const QRectF& storedRect)
{
    const QRectF r = storedRect.normalized();
    if (r.isEmpty() || !image.hasPixels())
        return {};
    // Pixels whose centres lie inside; a sliver narrower than a pixel still gives one.
    int left = int(std::nearbyint(r.left()));
    int top = int(std::nearbyint(r.top()));
    // The right and bottom edges are kept at least one pixel past the left and top ones: 10.1 to
    // 10.3 rounds to 10 and 10, so it becomes 10 to 11. Rounding is half to even in the default
    // mode, so 2.5 gives 2.
    int right = std::max(left + 1, int(std::nearbyint(r.right())));
    int bottom = std::max(top + 1, int(std::nearbyint(r.bottom())));
    // Clamping comes after rounding, so a rectangle lying wholly outside the image collapses to
    // zero width or height and gives an empty QRect.
    left = std::clamp(left, 0, image.width());
    top = std::clamp(top, 0, image.height());
    right = std::clamp(right, 0, image.width());
    bottom = std::clamp(bottom, 0, image.height());
    if (right <= left || bottom <= top)
        return {};
    return QRect(left, top, right - left, bottom - top);
}

QRect RegionRectangle::storedPixels(const ToolkitImage& image, const QRectF& panelRect)
{
    const QRectF clipped = clipToShownImage(panelRect, image);
    if (clipped.isEmpty())
        return {};
    ToolkitLabel label;
    label.kind = ToolkitLabel::Rectangle;
    label.left = clipped.left();
    label.top = clipped.top();
    label.width = clipped.width();
    label.height = clipped.height();
    // A temporary rectangle label carries the clipped area through labelToPixels, which maps label
    // coordinates into stored pixels.
    const ToolkitLabel stored = image.labelToPixels(label);
    return wholePixels(image, QRectF(stored.left, stored.top, stored.width, stored.height));
}

}  // namespace station
