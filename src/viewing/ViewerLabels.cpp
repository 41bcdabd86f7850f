/*
 * Builds and maintains the overlay labels of a viewer panel in a fixed order, so slots (1-based
 * list positions) can be rewritten later. The top block takes slots 1 to 10, with the zoom in slot
 * 10. The lower block follows with size and window in slots 11 and 12, then the tagged ruler.
 * Lower labels and the ruler carry tags so layOut can move them when the panel height changes.
 * Slot numbers only match when the list is empty before build.
 */
#include "viewing/ViewerLabels.h"

#include <cmath>

namespace station {

namespace {
// The lower block's labels carry their distance from the panel bottom in the
// tag, so that a later layout finds them whatever other labels (markers,
// crop rectangles) the image collected since.
const QString LowerTag = QStringLiteral("ViewerLabels.bottom:");
// Marks the ruler build adds, so layOut re-places only that one and not rulers added for other
// uses.
const QString RulerTag = QStringLiteral("ViewerLabels.ruler");

QString attributeText(const ToolkitImage& image, quint16 group, quint16 element)
{
    return image.attribute(group, element);
}

QString fullName(const PatientPanel& panel)
{
    return panel.value(PatientPanel::LastName) + QLatin1Char(' ') + panel.value(PatientPanel::FirstName);
}

// Replaces each "^" with a space and trims, so "Chest^PA" reads "Chest PA".
QString cleaned(const QString& value)
{
    QString v = value;
    return v.replace(QLatin1Char('^'), QLatin1Char(' ')).trimmed();
}
}  // namespace

// Rounds with the current mode, half to even by default: 2.5 gives 2, 3.5 gives 4.
int ViewerLabels::roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

int ViewerLabels::panelHeight(int viewerHeightTwips, int rows, int twipsPerPixel)
{
    // A panel's height in pixels: 9000 twips over 2 rows at 15 twips per pixel gives 300. Zero
    // rows or zero scale gives 0 instead of a division by zero.
    if (rows < 1 || twipsPerPixel < 1)
        return 0;
    return roundHalfEven(double(viewerHeightTwips) / rows / twipsPerPixel);
}

QString ViewerLabels::zoomText(double zoomInEffect)
{
    // 1.5 shows as "150 %"; 0.125 gives 12.5, which rounds to "12 %".
    return QString::number(roundHalfEven(zoomInEffect * 100)) + QStringLiteral(" %");
}

QString ViewerLabels::windowText(int width, int level)
{
    return QStringLiteral("W: ") + QString::number(width) + QStringLiteral(" L: ") + QString::number(level);
}

bool ViewerLabels::processingText(const ToolkitImage& image, QString* text)
{
    // (0019,0024) wins and is upper-cased; (0019,0019) is shown as stored; with neither, the
    // caller adds no processing label.
    if (image.hasAttribute(0x0019, 0x0024)) {
        *text = image.attribute(0x0019, 0x0024).toUpper();
        return true;
    }
    if (image.hasAttribute(0x0019, 0x0019)) {
        *text = image.attribute(0x0019, 0x0019);
        return true;
    }
    return false;
}

ToolkitLabel ViewerLabels::text(const QString& value, double top, bool right)
{
    ToolkitLabel label;
    label.kind = ToolkitLabel::Text;
    label.text = value;
    label.left = 0;
    label.top = top;
    label.alignment = right ? ToolkitLabel::Right : ToolkitLabel::Left;
    label.foreColour = White;
    label.fontName = QStringLiteral("Tahoma");
    label.fontSize = 12;
    label.visible = true;
    return label;
}

void ViewerLabels::placeRuler(ToolkitLabel& ruler, int panelHeight)
{
    // The ruler is centred on the panel and spans 40% of its height: at 300 pixels, r is 60, top
    // 90 and height 120.
    const int r = roundHalfEven(panelHeight * 0.2);
    ruler.top = panelHeight / 2.0 - r;
    ruler.height = 2 * r;
}

void ViewerLabels::build(ToolkitImage& image, const PatientPanel& panel, bool verticalRuler, int panelHeight)
{
    QList<ToolkitLabel>& labels = image.labels();
    const int h = panelHeight;
    const ToolkitDisplay& shown = image.display();
    auto lower = [&](const QString& value, int offset, bool right) {
        ToolkitLabel label = text(value, h - offset, right);
        label.tagText = LowerTag + QString::number(offset);
        labels.append(label);
    };

    // The append order fixes the slot numbers that setSlotText, refreshPatientLabels and
    // OverlaySlots rely on.
    labels.append(text(fullName(panel), 0, false));
    labels.append(text(panel.value(PatientPanel::PatientID), 15, false));
    labels.append(text(panel.value(PatientPanel::BirthDate), 30, false));
    labels.append(text(panel.value(PatientPanel::Sex), 45, false));
    labels.append(text(panel.value(PatientPanel::BodyPart), 60, false));
    labels.append(text(cleaned(panel.value(PatientPanel::StudyDescription)), 0, true));
    labels.append(text(cleaned(panel.value(PatientPanel::AccessionNumber)), 15, true));
    labels.append(text(attributeText(image, 0x0008, 0x0020), 30, true));
    labels.append(text(attributeText(image, 0x0008, 0x0030), 45, true));
    // Slot 10: ZoomSlot.
    labels.append(text(zoomText(shown.zoomInEffect), 60, true));
    lower(QString::number(image.width()) + QStringLiteral(" x ") + QString::number(image.height()), 90, false);
    lower(windowText(shown.windowWidth, shown.windowLevel), 75, false);
    QString processing;
    // The processing label is optional, so the slot numbers of the labels after it move by one
    // when it is present.
    if (processingText(image, &processing))
        lower(processing, 60, false);
    // Institution Name, Modality, Instance Number and Image Comments, right-aligned at 90, 75, 60
    // and 45 pixels above the bottom.
    lower(attributeText(image, 0x0008, 0x0080), 90, true);
    lower(attributeText(image, 0x0008, 0x0060), 75, true);
    lower(QStringLiteral("Image # ") + attributeText(image, 0x0020, 0x0013), 60, true);
    lower(attributeText(image, 0x0020, 0x4000), 45, true);

    ToolkitLabel ruler;
    ruler.kind = ToolkitLabel::Ruler;
    ruler.left = RulerLeft;
    ruler.width = RulerWidth;
    ruler.foreColour = White;
    // The ruler is always added, so the list length does not depend on verticalRuler; only its
    // visibility does.
    ruler.visible = verticalRuler;
    ruler.tagText = RulerTag;
    placeRuler(ruler, h);
    labels.append(ruler);
}

void ViewerLabels::buildBlank(ToolkitImage& image)
{
    QList<ToolkitLabel>& labels = image.labels();
    // Slots 1 to 4 go left at tops 0 to 45, slots 5 to 8 go right at the same tops, and any
    // further slots go right at top 0.
    for (int slot = 1; slot <= BlankLabelCount; ++slot) {
        if (slot <= 4)
            labels.append(text(QString(), 15 * (slot - 1), false));
        else if (slot <= 8)
            labels.append(text(QString(), 15 * (slot - 5), true));
        else
            labels.append(text(QString(), 0, true));
    }
}

void ViewerLabels::setSlotText(ToolkitImage& image, int slot, const QString& value)
{
    QList<ToolkitLabel>& labels = image.labels();
    // Slots are 1-based; a slot outside the list is ignored.
    if (slot >= 1 && slot <= labels.size())
        labels[slot - 1].text = value;
}

void ViewerLabels::refreshPatientLabels(ToolkitImage& image, const PatientPanel& panel)
{
    // Slots 1 to 7 follow build's order. Unlike build, the study description and accession number
    // are written as they come.
    setSlotText(image, 1, fullName(panel));
    setSlotText(image, 2, panel.value(PatientPanel::PatientID));
    setSlotText(image, 3, panel.value(PatientPanel::BirthDate));
    setSlotText(image, 4, panel.value(PatientPanel::Sex));
    setSlotText(image, 5, panel.value(PatientPanel::BodyPart));
    setSlotText(image, 6, panel.value(PatientPanel::StudyDescription));
    setSlotText(image, 7, panel.value(PatientPanel::AccessionNumber));
}

void ViewerLabels::rewriteZoomLabel(ToolkitImage& image)
{
    setSlotText(image, ZoomSlot, zoomText(image.display().zoomInEffect));
}

void ViewerLabels::rewriteWindowLabel(ToolkitImage& image)
{
    const ToolkitDisplay& shown = image.display();
    setSlotText(image, WindowSlot, windowText(shown.windowWidth, shown.windowLevel));
}

void ViewerLabels::layOut(ToolkitImage& image, int panelHeight)
{
    // Zoom is refreshed here because a new panel size usually comes with a new zoom in effect.
    rewriteZoomLabel(image);
    for (ToolkitLabel& label : image.labels()) {
        // The offset stored in the tag gives the new top: offset 75 in a 400-pixel panel puts the
        // label at 325. Untagged labels, such as markers or crop rectangles, stay put.
        if (label.tagText.startsWith(LowerTag))
            label.top = panelHeight - label.tagText.mid(LowerTag.size()).toInt();
        else if (label.kind == ToolkitLabel::Ruler && label.tagText == RulerTag)
            placeRuler(label, panelHeight);
    }
}

}  // namespace station
