#pragma once

#include <QString>

namespace station {

// One overlay label of an image: text, rectangle, line or ruler. A plain
// value; an image keeps its labels in order (slot n is labels()[n - 1]).
// Geometry is in viewer pixels until the label is converted into image pixel
// coordinates (ToolkitImage::labelToPixels); scalesWithImage tells a renderer
// to follow zoom and scroll instead of keeping the label fixed on the panel.
// Colours are 0xBBGGRR values, as the station's settings and forms hold them.
struct ToolkitLabel {
    enum Kind : int { Text = 0, Line = 1, Rectangle = 2, Ellipse = 3, Ruler = 4, Arrow = 5 };
    enum Alignment : int { Left = 0, Centre = 1, Right = 2 };

    int kind = Text;
    double left = 0;
    double top = 0;
    // May be negative: a ruler of width -50 draws its ticks to the other side.
    double width = 0;
    double height = 0;
    // The far end of a line or ruler (kinds other than text and rectangle).
    double endX = 0;
    double endY = 0;

    QString text;
    QString fontName = QStringLiteral("Tahoma");
    double fontSize = 12;
    bool fontBold = false;
    bool fontItalic = false;
    // Text direction in degrees, counter-clockwise (90 = reading upwards).
    int textAngle = 0;
    int alignment = Left;

    quint32 foreColour = 0xFFFFFF;
    quint32 backColour = 0x000000;
    bool transparentBack = true;
    int lineWidth = 1;

    bool visible = true;
    bool scalesWithImage = false;
    // Free text for the caller ("DRAW" marks a label that follows the mouse).
    QString tagText;
};

}  // namespace station
