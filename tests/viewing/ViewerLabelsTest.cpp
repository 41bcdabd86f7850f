/*
 * Tests how ViewerLabels fills, places and refreshes an image's label set from the patient panel
 * and the image's attributes. build writes the numbered text slots and a trailing ruler for a
 * given panel height. layOut moves only the lower block and the ruler when that height changes.
 * zoomText formats the zoom, buildBlank gives an empty set, and refreshPatientLabels rewrites the
 * patient slots in place. studyImage, fill and expectLabels supply the inputs and the per-slot
 * checks.
 */
#include "dicom_toolkit/ToolkitImage.h"
#include "database/PatientPanel.h"
#include "support/TestStation.h"
#include "support/images/TestImages.h"
#include "viewing/ViewerLabels.h"

#include <gtest/gtest.h>
#include <vector>

using namespace station;

namespace {

// A grey 16-bit image of the given size with the study attributes the label set reads.
ToolkitImage studyImage(int width, int height)
{
    ToolkitImage image = test::flatGreyImage(width, height, 1000);
    image.setAttribute(0x0008, 0x0020, QStringLiteral("20240305"));
    image.setAttribute(0x0008, 0x0030, QStringLiteral("101500"));
    image.setAttribute(0x0008, 0x0080, QStringLiteral("Praxis Nord"));
    image.setAttribute(0x0008, 0x0060, QStringLiteral("DX"));
    image.setAttribute(0x0020, 0x0013, 3);
    image.setAttribute(0x0020, 0x4000, QStringLiteral("seitlich"));
    // Width 4000, level 2100 and zoom 1.5 are what the window slot and zoom slot must show: "W:
    // 4000 L: 2100" and "150 %".
    image.display().windowWidth = 4000;
    image.display().windowLevel = 2100;
    image.display().zoomInEffect = 1.5;
    return image;
}

// Fills the patient panel. Accession number and study description carry carets and outer spaces,
// so the tests can see build clean them and refreshPatientLabels keep them.
void fill(PatientPanel& panel)
{
    panel.setValue(PatientPanel::LastName, "Muster");
    panel.setValue(PatientPanel::PatientID, "4711");
    panel.setValue(PatientPanel::FirstName, "Hans");
    panel.setValue(PatientPanel::BirthDate, "02.01.1970");
    panel.setValue(PatientPanel::Sex, "M");
    panel.setValue(PatientPanel::AccessionNumber, " A^17 ");
    panel.setValue(PatientPanel::BodyPart, "Hand");
    panel.setValue(PatientPanel::StudyDescription, "Hand^rechts ");
}

// One expected text label: its 1-based slot, its text, its top in pixels and its alignment.
struct Expected {
    int slot;
    QString text;
    double top;
    int alignment;
};

// Checks each listed slot against the style every text label is expected to share: left 0, white,
// the same font name and size 12. Slots not listed are not checked.
void expectLabels(const ToolkitImage& image, const std::vector<Expected>& expected)
{
    for (const Expected& e : expected) {
        // Slots count from 1, so slot n needs at least n labels before index n - 1 is read.
        ASSERT_LE(e.slot, image.labels().size());
        const ToolkitLabel& l = image.labels()[e.slot - 1];
        EXPECT_EQ(l.kind, ToolkitLabel::Text) << e.slot;
        EXPECT_EQ(l.text, e.text) << e.slot;
        EXPECT_EQ(l.top, e.top) << e.slot;
        EXPECT_EQ(l.left, 0) << e.slot;
        EXPECT_EQ(l.alignment, e.alignment) << e.slot;
        EXPECT_EQ(l.foreColour, 0xFFFFFFu) << e.slot;
        EXPECT_EQ(l.fontName, "Tahoma") << e.slot;
        EXPECT_EQ(l.fontSize, 12) << e.slot;
    }
}

// Short names keep each expectation row on one line.
constexpr int L = ToolkitLabel::Left;
constexpr int R = ToolkitLabel::Right;

}  // namespace

TEST(ViewerLabels, FourPanelGridOfAViewer8640TwipsHighPutsTheLowerBlockAndRulerFromH288)
{
    // 8640 twips at 15 per pixel are 576 pixels, and two rows give 576 / 2 = 288.
    const int h = ViewerLabels::panelHeight(8640, 2);
    EXPECT_EQ(h, 288);
    PatientPanel panel;
    fill(panel);
    ToolkitImage image = studyImage(40, 30);
    // With this attribute present the set has 18 labels, and slot 13 shows its value in capitals.
    image.setAttribute(0x0019, 0x0024, QStringLiteral("original"));
    ViewerLabels::build(image, panel, true, h);

    // The set holds 17 text slots plus the ruler as the last entry.
    ASSERT_EQ(image.labels().size(), 18);
    // Upper block: slots 1 to 5 on the left and 6 to 10 on the right, 15 apart from top 0. Lower
    // block from h = 288: the left column runs h - 90, h - 75, h - 60, and the right column runs
    // 198 to 243. Description and accession get carets turned into spaces and outer spaces
    // trimmed.
    expectLabels(image, {{1, "Muster Hans", 0, L},
                         {2, "4711", 15, L},
                         {3, "02.01.1970", 30, L},
                         {4, "M", 45, L},
                         {5, "Hand", 60, L},
                         {6, "Hand rechts", 0, R},
                         {7, "A 17", 15, R},
                         {8, "20240305", 30, R},
                         {9, "101500", 45, R},
                         {ViewerLabels::ZoomSlot, "150 %", 60, R},
                         {11, "40 x 30", 198, L},
                         {ViewerLabels::WindowSlot, "W: 4000 L: 2100", 213, L},
                         {13, "ORIGINAL", 228, L},
                         {14, "Praxis Nord", 198, R},
                         {15, "DX", 213, R},
                         {16, "Image # 3", 228, R},
                         {17, "seitlich", 243, R}});
    // Index 17 is slot 18. Its half length is 0.2 * 288 = 57.6, rounded to 58, so height = 2 * 58
    // = 116 and top = 288 / 2 - 58 = 86, centred on the panel.
    const ToolkitLabel& ruler = image.labels()[17];
    EXPECT_EQ(ruler.kind, ToolkitLabel::Ruler);
    EXPECT_EQ(ruler.height, 116);
    EXPECT_EQ(ruler.top, 86);
    EXPECT_EQ(ruler.left, 20);
    EXPECT_EQ(ruler.width, 20);
    EXPECT_EQ(ruler.foreColour, 0xFFFFFFu);
    EXPECT_TRUE(ruler.visible);
}

TEST(ViewerLabels, ProcessingLabelComesFromTheMarkerElseTheBodyPartAttributeElseItsSlotGoesToTheInstitution)
{
    PatientPanel panel;
    struct Case {
        const char* marker;    // nullptr: attribute absent
        const char* bodypart;  // likewise
        int labels;
        QString slot13;
    };
    // The marker wins and is capitalised. Without it the body part is taken as it stands, carets
    // kept. An empty marker still takes slot 13 and leaves it empty. With neither, slot 13 goes to
    // the institution and the set shrinks to 17.
    const Case cases[] = {
        {"enhanced", "Thorax", 18, "ENHANCED"},
        {nullptr, "Thorax^pa", 18, "Thorax^pa"},
        {"", nullptr, 18, ""},
        {nullptr, nullptr, 17, "Praxis Nord"},
    };
    for (const Case& c : cases) {
        // A fresh studyImage each round, so attributes set in an earlier case do not carry over.
        ToolkitImage image = studyImage(8, 8);
        if (c.marker)
            image.setAttribute(0x0019, 0x0024, QString::fromLatin1(c.marker));
        if (c.bodypart)
            image.setAttribute(0x0019, 0x0019, QString::fromLatin1(c.bodypart));
        ViewerLabels::build(image, panel, true, 288);
        ASSERT_EQ(image.labels().size(), c.labels) << c.slot13.toStdString();
        EXPECT_EQ(image.labels()[12].text, c.slot13);
        // The window text stays in slot 12 whichever case fills slot 13, and the ruler stays last.
        EXPECT_EQ(image.labels()[ViewerLabels::WindowSlot - 1].text, "W: 4000 L: 2100");
        EXPECT_EQ(image.labels().last().kind, ToolkitLabel::Ruler);
    }
}

TEST(ViewerLabels, ZoomTextRoundsPercentHalvesToEven)
{
    // The zoom is multiplied by 100 and halves round to even: 12.5 gives 12, 13.5 gives 14, and
    // 6.25 gives 6.
    const std::pair<double, QString> cases[] = {
        {1.5, "150 %"}, {0.125, "12 %"}, {0.135, "14 %"}, {1.0, "100 %"}, {0.0625, "6 %"}, {16, "1600 %"}};
    for (const auto& [zoom, text] : cases)
        EXPECT_EQ(ViewerLabels::zoomText(zoom), text) << zoom;
}

TEST(ViewerLabels, ALayoutChangeMovesTheLowerBlockAndResizesAnInvisibleRulerButKeepsOtherLabels)
{
    PatientPanel panel;
    ToolkitImage image = studyImage(8, 8);
    // Passing false builds the ruler hidden, as checked below.
    ViewerLabels::build(image, panel, false, 288);
    // A label after the built slots; layOut must leave it where it is.
    ToolkitLabel marker;
    marker.text = "R";
    marker.top = 40;
    image.labels().append(marker);  // a side marker placed by the user later

    // A changed zoom must show after layOut without a rebuild: 0.125 gives "12 %".
    image.display().zoomInEffect = 0.125;
    const int h = ViewerLabels::panelHeight(8640, 1);
    EXPECT_EQ(h, 576);
    ViewerLabels::layOut(image, h);

    const QList<ToolkitLabel>& labels = image.labels();
    EXPECT_EQ(labels[ViewerLabels::ZoomSlot - 1].text, "12 %");
    EXPECT_EQ(labels[ViewerLabels::ZoomSlot - 1].top, 60);
    EXPECT_EQ(labels[0].top, 0);
    // Without marker or body part, slot 13 holds the institution, so the right column is slots 13
    // to 16 at h - 90 .. h - 45. For h = 576 that is 486, 501, 516 and 531.
    const double lowerTops[] = {486, 501, 486, 501, 516, 531};  // size, window, institution .. comment
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(labels[10 + i].top, lowerTops[i]) << i;
    // With 17 labels the ruler is index 16. Though hidden, it is still resized: height 2 * 115 and
    // top 576 / 2 - 115 = 173.
    const ToolkitLabel& ruler = labels[16];
    EXPECT_EQ(ruler.kind, ToolkitLabel::Ruler);
    EXPECT_FALSE(ruler.visible);
    EXPECT_EQ(ruler.height, 230);  // r = 115.2 -> 115
    EXPECT_EQ(ruler.top, 173);
    // The appended marker keeps its top of 40.
    EXPECT_EQ(labels.last().top, 40);
}

TEST(ViewerLabels, BlankSetHasSixteenEmptyLabelsInTheirCorners)
{
    ToolkitImage image;
    ViewerLabels::buildBlank(image);
    ASSERT_EQ(image.labels().size(), 16);
    for (int slot = 1; slot <= 16; ++slot) {
        const ToolkitLabel& l = image.labels()[slot - 1];
        EXPECT_TRUE(l.text.isEmpty());
        EXPECT_EQ(l.alignment, slot <= 4 ? L : R) << slot;
        // Slots 1 to 4 on the left and 5 to 8 on the right stack 15 apart from 0. Slots 9 to 16
        // stay at top 0, right aligned.
        const double top = slot <= 4 ? 15 * (slot - 1) : slot <= 8 ? 15 * (slot - 5) : 0;
        EXPECT_EQ(l.top, top) << slot;
    }
}

TEST(ViewerLabels, RefreshRewritesThePatientSlotsAndTakesDescriptionAndAccessionAsTheyStand)
{
    PatientPanel panel;
    ToolkitImage image = studyImage(8, 8);
    // The set is built from an empty panel, then the panel is filled, so refresh must write the
    // patient values into the existing set.
    ViewerLabels::build(image, panel, true, 288);
    fill(panel);
    ViewerLabels::refreshPatientLabels(image, panel);
    // Unlike build, refresh leaves the carets and spaces in slots 6 and 7.
    expectLabels(image, {{1, "Muster Hans", 0, L},
                         {2, "4711", 15, L},
                         {5, "Hand", 60, L},
                         {6, "Hand^rechts ", 0, R},
                         {7, " A^17 ", 15, R},
                         {8, "20240305", 30, R}});
}
