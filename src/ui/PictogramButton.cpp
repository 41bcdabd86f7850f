/*
 * Draws a push button with its icon centred at the top and its caption wrapped below, sized for
 * two caption lines. sizeHint and minimumSizeHint reserve the space for that layout. paintEvent
 * lets the style draw only the button's frame, then places icon and text itself, taking the
 * caption font from captionFont, which shrinks it when a word is too wide.
 */
#include "ui/PictogramButton.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextOption>

namespace station {

PictogramButton::PictogramButton(const QString& objectName, const QString& caption, const QIcon& icon, int iconEdge,
                                 QWidget* parent)
    : QPushButton(caption, parent)
{
    setObjectName(objectName);
    setIcon(icon);
    setIconSize(QSize(iconEdge, iconEdge));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize PictogramButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const int captionHeight = CaptionLines * fm.lineSpacing();
    // The caption's one-line width is halved because it wraps onto two lines, two average
    // characters are added as slack, and the result is never narrower than twice the icon. With a
    // 32-pixel icon, a 120-pixel caption and 7-pixel characters: max(64, 60+14) = 74, plus margins
    // 82.
    const int width
        = qMax(iconSize().width() * 2, fm.horizontalAdvance(text()) / CaptionLines + fm.averageCharWidth() * 2);
    return {width + 2 * Margin, 2 * Margin + iconSize().height() + Spacing + captionHeight};
}

QSize PictogramButton::minimumSizeHint() const
{
    // The width may shrink to the icon plus margins, leaving the caption to shrink or wrap; the
    // height stays that of sizeHint.
    return {iconSize().width() + 2 * Margin, sizeHint().height()};
}

QFont PictogramButton::captionFont(int width) const
{
    // Smaller type before a word is broken: "Zurücksetzen" stays one word.
    QFont f = font();
    // The size drops in 0.5-point steps until every word fits the width, stopping at 70 %: a
    // 10-point font ends at 7 points at the smallest. A pixel-sized font reports -1 points, so the
    // loop never runs and the font comes back unchanged.
    const qreal smallest = f.pointSizeF() * 0.7;
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (f.pointSizeF() > smallest) {
        const QFontMetrics fm(f);
        bool fits = true;
        for (const QString& word : words)
            fits = fits && fm.horizontalAdvance(word) <= width;
        if (fits)
            break;
        f.setPointSizeF(f.pointSizeF() - 0.5);
    }
    return f;
}

void PictogramButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared so the style paints only the frame and background; both are drawn
    // by hand below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect inner = rect().adjusted(Margin, Margin, -Margin, -Margin);
    const QSize edge = iconSize();
    const bool sunken = isDown() || isChecked();
    // A pressed or checked button moves icon and caption one pixel right and down.
    const int shift = sunken ? 1 : 0;
    if (!icon().isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = icon().pixmap(edge, devicePixelRatioF(), mode);
        const QPoint topLeft(inner.center().x() - edge.width() / 2 + shift, inner.top() + shift);
        painter.drawPixmap(QRect(topLeft, edge), pixmap);
    }
    QRect caption = inner;
    caption.setTop(inner.top() + (icon().isNull() ? 0 : edge.height() + Spacing) + shift);
    caption.translate(shift, 0);
    QTextOption wrap(Qt::AlignHCenter | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.setFont(captionFont(caption.width()));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // The clip keeps a caption that wraps onto more lines than fit from drawing outside its
    // rectangle.
    painter.setClipRect(caption);
    painter.drawText(QRectF(caption), text(), wrap);
}

}  // namespace station
