/*
 * Builds a film picture from the viewer's image in a fixed sequence of guarded steps: attributes
 * are copied, the displayed orientation is burnt into fresh pixels, the window and edge settings
 * are carried over, and then text labels are appended one step each. Every label comes from
 * label(), which sets the font, white colour, left margin and a top position derived from the font
 * size and a stack offset. The comment label is told apart by its tag, so setLabelsVisible leaves
 * it alone and showComment can replace it.
 */
#include "output/FilmImage.h"

#include "core/DateTexts.h"
#include "core/ErrorGuard.h"
#include "dicom_toolkit/DicomTags.h"

#include <QDate>
#include <algorithm>

namespace station {

namespace {
// Marks the comment label: setLabelsVisible skips it, and showComment removes every label that
// carries it.
const QString CommentTag = QStringLiteral("comment");
}

FilmImage::LabelFont FilmImage::LabelFont::from(const Settings& settings)
{
    return {settings.FontType, double(settings.FontSize), settings.FontBold, settings.FontItalic};
}

FilmImage::FilmImage(const ToolkitImage& source, const LabelFont& font, bool showCommentLabel, const QString& comment,
                     const Logger& logger)
    : font_(font)
{
    ErrorGuard guard(logger, QString::fromLatin1(Source));
    const ToolkitDisplay& shown = source.display();
    // Bit 0 is set for rotations 1 and 3. It is read before any guarded step, so the orientation
    // is known even when copying fails.
    quarterTurned_ = (shown.rotation & 1) != 0;
    guard.step([&] { film_.copyAttributesFrom(source); });
    // The pixels as the viewer shows them: a film has no display state of its own.
    guard.step([&] {
        ToolkitImage turned = source.clone();
        // The labels are cleared on the clone only; the source keeps its own.
        turned.labels().clear();
        turned.makeOrientationPermanent();
        film_.setPixels(turned.pixels());
        // Set after the pixels, so the film carries the source's PhotometricInterpretation.
        film_.setAttribute(tag::PhotometricInterpretation, source.attribute(tag::PhotometricInterpretation));
    });
    guard.step([&] {
        ToolkitDisplay& display = film_.display();
        display.windowWidth = shown.windowWidth;
        display.windowLevel = shown.windowLevel;
        display.edgeStrength = shown.edgeStrength;
        display.edgeLength = shown.edgeLength;
        display.fitToWindow = true;
    });

    // Stacked from the top: each label moves the next one down by twice the font size.
    const double step = 2 * font_.size;
    QList<ToolkitLabel>& labels = film_.labels();
    guard.step([&] {
        QString name = source.patientName();
        // DICOM person names separate their components with '^', so "Doe^John" shows as "Doe,
        // John".
        name.replace(QLatin1Char('^'), QStringLiteral(", "));
        labels.append(label(QStringLiteral("name"), name, 0));
    });
    guard.step([&] { labels.append(label(QStringLiteral("id"), source.patientId(), step)); });
    guard.step([&] {
        const QString birth = source.patientBirthDate().trimmed();
        // A birth date not in yyyyMMdd form is shown as stored rather than dropped.
        const QDate date = QDate::fromString(birth, QStringLiteral("yyyyMMdd"));
        labels.append(label(QStringLiteral("dob"), date.isValid() ? DateTexts::shortDate(date) : birth, 2 * step));
    });
    // Appended between dob and datetime in list order, but placed at the top right rather than in
    // the stack.
    guard.step([&] { showComment(showCommentLabel, comment); });
    guard.step([&] {
        labels.append(label(QStringLiteral("datetime"),
                            film_.attribute(tag::StudyDate) + QStringLiteral(" / ") + film_.attribute(tag::ContentTime),
                            3 * step));
    });
    guard.step([&] {
        // Reads the window values copied onto the film above, so the label shows what the film
        // prints.
        const ToolkitDisplay& display = film_.display();
        labels.append(label(QStringLiteral("wl"),
                            QStringLiteral("W: %1 / L: %2").arg(display.windowWidth).arg(display.windowLevel),
                            4 * step));
    });
}

ToolkitLabel FilmImage::label(const QString& tag, const QString& text, double offset) const
{
    ToolkitLabel l;
    l.kind = ToolkitLabel::Text;
    l.tagText = tag;
    l.text = text;
    l.fontName = font_.name;
    l.fontSize = font_.size;
    l.fontBold = font_.bold;
    l.fontItalic = font_.italic;
    // White text.
    l.foreColour = 0xFFFFFF;
    l.visible = true;
    // In the film's own pixels, so that preview and film agree.
    l.scalesWithImage = true;
    l.left = 10;
    // Top is the font size plus the offset plus 5. With the default size 48 the step is 96, so
    // name, id, dob, datetime and wl sit at tops 53, 149, 245, 341 and 437.
    l.top = font_.size + offset + 5;
    return l;
}

void FilmImage::setLabelsVisible(bool visible)
{
    for (ToolkitLabel& l : film_.labels()) {
        if (l.tagText != CommentTag)
            l.visible = visible;
    }
}

void FilmImage::showComment(bool shown, const QString& comment)
{
    QList<ToolkitLabel>& labels = film_.labels();
    // Any earlier comment label goes first, so repeated calls never leave two comments.
    labels.removeIf([](const ToolkitLabel& l) { return l.tagText == CommentTag; });
    if (!shown || comment.trimmed().isEmpty())
        return;
    // The comment stands apart from the stack, at the top right.
    ToolkitLabel l = label(CommentTag, comment, 0);
    l.left = 0;
    // Right-aligned in a box from the left edge to 10 pixels short of the film's width, and at
    // least 1 wide, even for a film narrower than 11 pixels.
    l.width = std::max(1, film_.width() - 10);
    l.alignment = ToolkitLabel::Right;
    labels.append(l);
}

}  // namespace station
