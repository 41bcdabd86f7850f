/*
 * Draws overlay labels for one panel: paint() clips to the panel and moves the origin to its
 * top-left corner, then paintOne() maps each visible label's coordinates, through the ViewGeometry
 * when the label scales with the image, and draws a shape, ruler, arrow or text box. Colours
 * arrive as 0xBBGGRR values converted by colour().
 */
#include "dicom_toolkit/widgets/LabelPainter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cmath>

namespace station {

namespace {

// Ruler division count; with ten steps, ticks 0, 5 and 10 are drawn full length.
constexpr int RulerSteps = 10;
constexpr double ArrowHead = 10;

Qt::Alignment textAlignment(int alignment)
{
    switch (alignment) {
    case ToolkitLabel::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case ToolkitLabel::Centre:
        return Qt::AlignHCenter | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

void paintRuler(QPainter& painter, QPointF origin, double width, double height)
{
    // The longer extent picks the direction, and a tie gives a vertical ruler. Signs are kept, so
    // a negative length runs up or left and a negative tick reaches left or up. Example: width 8
    // and height 100 draw a vertical line with ticks every 10 pixels, 8 long at 0, 50 and 100 and
    // 4 long elsewhere.
    const bool vertical = std::abs(height) >= std::abs(width);
    const double length = vertical ? height : width;
    const double tick = vertical ? width : height;
    const QPointF along = vertical ? QPointF(0, length) : QPointF(length, 0);
    painter.drawLine(origin, origin + along);
    for (int step = 0; step <= RulerSteps; ++step) {
        const QPointF at = origin + along * (double(step) / RulerSteps);
        const double reach = (step % 5 == 0) ? tick : tick / 2;
        painter.drawLine(at, at + (vertical ? QPointF(reach, 0) : QPointF(0, reach)));
    }
}

void paintArrow(QPainter& painter, QPointF from, QPointF to)
{
    painter.drawLine(from, to);
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // A zero-length arrow gets no head, since the unit vector below would divide by zero.
    if (length < 1e-9)
        return;
    const QPointF unit = d / length;
    const QPointF normal(-unit.y(), unit.x());
    // The head's two strokes run from the tip to points 10 pixels back along the shaft and 5
    // pixels to either side.
    const QPointF back = to - unit * ArrowHead;
    painter.drawLine(to, back + normal * (ArrowHead / 2));
    painter.drawLine(to, back - normal * (ArrowHead / 2));
}

}  // namespace

QColor LabelPainter::colour(quint32 bgr)
{
    // Low byte red, then green, then blue: 0x0000FF is pure red.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void LabelPainter::paint(QPainter& painter, const QList<ToolkitLabel>& labels, const QRect& panel,
                         const ViewGeometry& geometry)
{
    painter.save();
    // Clip and translation are both undone by restore(), so one panel's labels stay inside it and
    // the caller's painter is left as it was.
    painter.setClipRect(panel);
    painter.translate(panel.topLeft());
    for (const ToolkitLabel& label : labels) {
        if (label.visible)
            paintOne(painter, label, panel, geometry);
    }
    painter.restore();
}

void LabelPainter::paintOne(QPainter& painter, const ToolkitLabel& label, const QRect& panel,
                            const ViewGeometry& geometry)
{
    // Geometry in panel pixels; labels scaling with the image are mapped from
    // stored pixels, their extents keeping the sign the label gave them.
    QPointF origin(label.left, label.top);
    QPointF corner(label.left + label.width, label.top + label.height);
    QPointF end(label.endX, label.endY);
    double scale = 1;
    if (label.scalesWithImage) {
        // Corners are mapped separately, so after rotation or flip the width and height below may
        // turn negative.
        origin = geometry.storedToPanel(origin);
        corner = geometry.storedToPanel(corner);
        end = geometry.storedToPanel(end);
        scale = geometry.zoom();
    }
    const double width = corner.x() - origin.x();
    const double height = corner.y() - origin.y();

    QPen pen(colour(label.foreColour));
    // Line width follows the zoom only for scaling labels, and never drops below one pixel.
    pen.setWidthF(std::max(1.0, label.lineWidth * (label.scalesWithImage ? scale : 1.0)));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Straight axis-aligned strokes stay crisp on whole pixels; slanted and round ones are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, label.kind == ToolkitLabel::Line ||
                                                      label.kind == ToolkitLabel::Ellipse ||
                                                      label.kind == ToolkitLabel::Arrow);

    switch (label.kind) {
    case ToolkitLabel::Rectangle:
        // normalized() lets a rectangle or ellipse given with negative extents draw the same as a
        // positive one.
        painter.drawRect(QRectF(origin, corner).normalized());
        return;
    case ToolkitLabel::Ellipse:
        painter.drawEllipse(QRectF(origin, corner).normalized());
        return;
    case ToolkitLabel::Line:
        painter.drawLine(origin, end);
        return;
    case ToolkitLabel::Arrow:
        paintArrow(painter, origin, end);
        return;
    case ToolkitLabel::Ruler:
        paintRuler(painter, origin, width, height);
        return;
    default:
        break;
    }

    if (label.text.isEmpty())
        return;
    QFont font(label.fontName);
    font.setPointSizeF(std::max(1.0, label.fontSize * scale));
    font.setBold(label.fontBold);
    font.setItalic(label.fontItalic);
    painter.setFont(font);
    const double lineHeight = QFontMetricsF(font).height();
    // A zero width reaches to the panel's right edge: origin x 100 in a 512-wide panel gives a
    // 412-wide box. The height is at least one text line.
    const double boxWidth = std::abs(width) > 0 ? std::abs(width) : panel.width() - origin.x();
    const double boxHeight = std::max(std::abs(height), lineHeight);

    painter.save();
    painter.translate(origin);
    // Qt's positive rotation turns clockwise on screen, so the negation turns a positive angle
    // counter-clockwise about the label's origin.
    painter.rotate(-label.textAngle);
    const QRectF box(0, 0, boxWidth, boxHeight);
    const Qt::Alignment align = textAlignment(label.alignment);
    if (!label.transparentBack) {
        painter.fillRect(box, colour(label.backColour));
    } else {
        // Shadow one pixel down and right in translucent black, drawn before the text itself.
        painter.setPen(QColor(0, 0, 0, 160));
        painter.drawText(box.translated(1, 1), int(align), label.text);
    }
    painter.setPen(colour(label.foreColour));
    painter.drawText(box, int(align), label.text);
    painter.restore();
}

}  // namespace station
