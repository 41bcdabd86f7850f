/*
 * Rewrites the zoom and window overlay labels in place, producing their text through ViewerLabels'
 * own formats so that a rewritten label reads exactly like the one build wrote.
 */
#include "viewing/OverlaySlots.h"

#include "viewing/ViewerLabels.h"

namespace station {

namespace {

bool rewrite(ToolkitImage& image, int slot, const QString& text)
{
    QList<ToolkitLabel>& labels = image.labels();
    // A set must hold more labels than the slot number before slot - 1 is written; a shorter or
    // empty set returns false and is left unchanged.
    if (labels.size() <= slot)
        return false;
    labels[slot - 1].text = text;
    return true;
}

}  // namespace

QString OverlaySlots::zoomText(double zoom) { return ViewerLabels::zoomText(zoom); }

QString OverlaySlots::windowText(int width, int level) { return ViewerLabels::windowText(width, level); }

bool OverlaySlots::rewriteZoomLabel(ToolkitImage& image, double zoom)
{
    return rewrite(image, ViewerLabels::ZoomSlot, zoomText(zoom));
}

bool OverlaySlots::rewriteWindowLabel(ToolkitImage& image)
{
    // The window is read from the display, so it has to be changed there before this is called.
    const ToolkitDisplay& d = image.display();
    return rewrite(image, ViewerLabels::WindowSlot, windowText(d.windowWidth, d.windowLevel));
}

}  // namespace station
