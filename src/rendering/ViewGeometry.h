#pragma once

#include "rendering/ToolkitDisplay.h"

#include <QPointF>
#include <QRectF>
#include <QSize>

namespace station {

// Where an image lands in a viewer panel. The stored pixels are flipped, then
// turned left in quarter turns, scaled by the zoom and shifted by the scroll:
// a panel point (x, y) shows the displayed image point ((x + scrollX) / zoom,
// (y + scrollY) / zoom). Coordinates are continuous: stored pixel (i, j)
// covers [i, i + 1) x [j, j + 1), so mirroring maps u to width - u exactly.
// In fit mode the zoom shows the whole turned image and the scroll centres it;
// that scroll is a whole number of pixels so that freezing the fit into
// explicit values does not move the picture.
class ViewGeometry {
public:
    ViewGeometry() = default;
    ViewGeometry(QSize imageSize, const ToolkitDisplay& display, QSize panelSize);

    QSize imageSize() const { return image_; }
    QSize panelSize() const { return panel_; }
    // Width and height after the quarter turns.
    QSize displayedSize() const;
    int rotation() const { return rotation_; }
    int flip() const { return flip_; }

    // Zoom and scroll in effect: fitted or explicit.
    double zoom() const { return zoom_; }
    QPointF scroll() const { return scroll_; }
    // Writes the values in effect into the display state (scroll rounded to
    // whole pixels, halves to even).
    void reportInEffect(ToolkitDisplay& display) const;

    QPointF storedToDisplayed(QPointF stored) const;
    QPointF displayedToStored(QPointF displayed) const;
    QPointF storedToPanel(QPointF stored) const;
    QPointF panelToStored(QPointF panel) const;
    // Both corners mapped; the result is normalised (positive extents).
    QRectF storedToPanel(const QRectF& stored) const;
    QRectF panelToStored(const QRectF& panel) const;
    // The whole image in panel coordinates (may reach beyond the panel).
    QRectF imageRectInPanel() const;

    // Zoom that shows the whole displayed image inside the panel.
    static double fitZoom(QSize displayedSize, QSize panelSize);
    // A requested zoom factor limited to MinZoom..MaxZoom; -1 (fit) passes.
    static double clampZoomFactor(double factor);

private:
    QSize image_;
    QSize panel_;
    int rotation_ = 0;
    int flip_ = 0;
    double zoom_ = 1.0;
    QPointF scroll_;
};

}  // namespace station
