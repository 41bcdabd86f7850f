#pragma once

#include "dicom_toolkit/ToolkitLabel.h"
#include "rendering/ViewGeometry.h"

#include <QColor>
#include <QList>
#include <QRect>

class QPainter;

namespace station {

// Draws an image's overlay labels over its panel. Positions are panel pixels
// from the panel's top-left corner; a label that scales with the image holds
// stored pixel coordinates and follows zoom, scroll, rotation and flip.
//
// Text: font, size and colour as given, inside the box from (left, top) of the
// label's size; a box without width reaches to the panel's right edge, so a
// right-aligned label at left 0 sits at that edge. A transparent text gets a
// dark shadow so that it stays readable on bright image parts.
// Ruler: a line along its longer side from (left, top) with ten steps; the
// other extent gives the tick length and side (negative: ticks to the left or
// upwards), every fifth tick full length, the others half.
class LabelPainter {
public:
    static void paint(QPainter& painter, const QList<ToolkitLabel>& labels, const QRect& panel,
                      const ViewGeometry& geometry);

    // A 0xBBGGRR value as a colour.
    static QColor colour(quint32 bgr);

private:
    static void paintOne(QPainter& painter, const ToolkitLabel& label, const QRect& panel,
                         const ViewGeometry& geometry);
};

}  // namespace station
