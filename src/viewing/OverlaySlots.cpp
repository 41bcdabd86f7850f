#include "viewing/OverlaySlots.h"

#include <cmath>

namespace station {

namespace {

bool rewrite(ToolkitImage& image, int slot, const QString& text)
{
    QList<ToolkitLabel>& labels = image.labels();
    if (slot < 1 || labels.size() <= slot)
        return false;
    labels[slot - 1].text = text;
    return true;
}

}  // namespace

QString OverlaySlots::zoomText(double zoom)
{
    return QString::number(static_cast<long long>(std::nearbyint(zoom * 100))) + QStringLiteral(" %");
}

QString OverlaySlots::windowText(int width, int level)
{
    return QStringLiteral("W: ") + QString::number(width) + QStringLiteral(" L: ") + QString::number(level);
}

bool OverlaySlots::rewriteZoomLabel(ToolkitImage& image, double zoom)
{
    return rewrite(image, ZoomSlot, zoomText(zoom));
}

bool OverlaySlots::rewriteWindowLabel(ToolkitImage& image)
{
    const ToolkitDisplay& d = image.display();
    return rewrite(image, WindowSlot, windowText(d.windowWidth, d.windowLevel));
}

}  // namespace station
