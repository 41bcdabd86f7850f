/*
 * Tests pin StripLayout's arithmetic for the thumbnail strip: twip positions of entries stacked
 * under the template entry 0, panel growth, scroll range and steps in pixels of 15 twips,
 * touch-button steps, the information line and send mark, the check commands, and removal. Each
 * test builds a bare StripLayout, sets its public fields directly and calls its update methods, so
 * no widget is involved. The add helper repeats the strip's order of steps for a new entry.
 */
#include "acquisition/StripLayout.h"
#include "support/TestStation.h"

#include <gtest/gtest.h>

using namespace station;

namespace {

// 94 pixels × 15 = 1410 twips.
constexpr int Landscape = 94 * 15;  // a 125 x 94 thumbnail, in twips

// Adds an entry the way the strip does: index, size, place, then shown.
int add(StripLayout& strip, int height = Landscape, const QString& info = {})
{
    int last = 0;
    // newIndex returns the next free slot and writes the index of the last visible entry into
    // last. ensure makes room for the slot before entry() is touched.
    const int index = strip.newIndex(&last);
    strip.ensure(index);
    strip.entry(index).height = height;
    strip.entry(index).info = info;
    // The height is set before place, because placing uses it: the panel grows to the new entry's
    // bottom plus a gap.
    strip.place(index, last);
    strip.entry(index).visible = true;
    strip.select(index);
    return index;
}

}  // namespace

TEST(StripLayout, EntriesStackUnderTheTemplateAndAnOvershootGrowsThePanelByItPlus100AndScrollsToTheEnd)
{
    StripLayout strip;
    strip.frameHeight = 160 * 15;
    // A panel that fits in the frame gives a range of 0.
    strip.UpdateStripScrollbar();
    EXPECT_EQ(strip.scrollMax, 0);  // the empty panel fits: nothing to scroll

    EXPECT_EQ(add(strip), 1);
    EXPECT_EQ(strip.entry(1).top, 100);  // one gap under the template's bottom
    EXPECT_EQ(strip.panelHeight, StripLayout::InitialPanelHeight);

    EXPECT_EQ(add(strip), 2);
    EXPECT_EQ(strip.entry(2).top, 100 + Landscape + 100);
    const int bottom = strip.entry(2).top + Landscape;
    // This reduces to bottom + 100. The second entry's top is 100 + 1410 + 100 = 1610, its bottom
    // 3020, so the panel becomes 3120 twips.
    EXPECT_EQ(strip.panelHeight, StripLayout::InitialPanelHeight + (bottom - StripLayout::InitialPanelHeight) + 100);
    EXPECT_EQ(strip.scrollMax, (strip.panelHeight - strip.frameHeight) / 15);  // 3120 - 2400 = 48 pixels
    EXPECT_EQ(strip.scrollValue, strip.scrollMax);
    // The panel moves up by the scroll value in twips: 48 × 15 = 720.
    EXPECT_EQ(strip.panelTop, -48 * 15);
    // Only the newest, selected entry has the border.
    EXPECT_TRUE(strip.entry(2).bordered);
    EXPECT_FALSE(strip.entry(1).bordered);
    EXPECT_EQ(strip.selected(), 2);

    // An entry that fits in what is visible does not scroll.
    strip.setScrollValue(0);
    // The entry spans twips 100 to 1510 of a 2400-twip frame, so it is already in view at value 0.
    strip.ScrollStripIntoView(100, Landscape);
    EXPECT_EQ(strip.scrollValue, 0);
}

TEST(StripLayout, LargeStepIsTheRangeOverTheRoundedLogarithmOfTheEntriesAndStaysWithOneOrNone)
{
    struct Case {
        int visible;
        int large;
        int small;
    };
    // Range 480 pixels; the steps start at 7 and 2 so that "unchanged" shows.
    const Case cases[] = {{0, 7, 2}, {1, 7, 2}, {2, 480, 160}, {3, 480, 160}, {5, 240, 80}, {13, 160, 53}};
    for (const Case& c : cases) {
        StripLayout strip;
        for (int i = 1; i <= c.visible; ++i) {
            strip.ensure(i);
            strip.entry(i).visible = true;
        }
        strip.frameHeight = 1000;
        // 480 pixels × 15 = 7200 twips above the frame, so the range is 480.
        strip.panelHeight = 1000 + 480 * 15;
        strip.largeChange = 7;
        strip.smallChange = 2;
        strip.UpdateStripScrollbar();
        EXPECT_EQ(strip.scrollMax, 480) << c.visible;
        EXPECT_EQ(strip.largeChange, c.large) << c.visible;
        EXPECT_EQ(strip.smallChange, c.small) << c.visible;
    }
}

TEST(StripLayout, ScrollRangeIsCappedAndAShrinkingRangePullsTheValueBack)
{
    StripLayout strip;
    strip.frameHeight = 0;
    strip.panelHeight = 40000 * 15;
    strip.UpdateStripScrollbar();
    // 600000 twips / 15 = 40000 pixels, capped at 32767.
    EXPECT_EQ(strip.scrollMax, 32767);
    strip.setScrollValue(30000);
    strip.panelHeight = 100 * 15;
    strip.UpdateStripScrollbar();
    EXPECT_EQ(strip.scrollMax, 100);
    // The new range of 100 pixels clamps the value from 30000 to 100, and the panel follows to
    // -100 × 15 twips.
    EXPECT_EQ(strip.scrollValue, 100);
    EXPECT_EQ(strip.panelTop, -1500);
}

TEST(StripLayout, TouchButtonsStep500TwipsAndStopAtTheEnds)
{
    StripLayout strip;
    strip.frameHeight = 0;
    strip.panelHeight = 100 * 15;
    strip.UpdateStripScrollbar();
    // 500 twips / 15 = 33.3, truncated to 33 pixels.
    ASSERT_EQ(strip.touchStep(), 33);
    struct Case {
        int value;
        bool down;
        int expected;
    };
    // A step is clamped to 0..range, for example 80 + 33 = 113 ends at 100 and 20 - 33 = -13 ends
    // at 0.
    const Case cases[] = {{50, true, 83}, {80, true, 100}, {100, true, 100}, {50, false, 17},
                          {20, false, 0}, {33, false, 0},  {0, false, 0}};
    for (const Case& c : cases) {
        strip.setScrollValue(c.value);
        c.down ? strip.scrollDown() : strip.scrollUp();
        EXPECT_EQ(strip.scrollValue, c.expected) << c.value << (c.down ? " down" : " up");
        EXPECT_EQ(strip.panelTop, -c.expected * 15);
    }
}

TEST(StripLayout, InformationLineAndSendMarkFollowBodyPartMarkerAndAutoCheckSend)
{
    struct Case {
        QString bodypart;
        bool hasMarker;
        QString marker;
        int autoCheck;
        QString line;
        bool marked;
    };
    // The line turns '^' into a space and appends the marker in capitals; an empty body part
    // leaves only the marker. The send mark needs autoCheck 1 and either no marker or a marker
    // that is "ORIGINAL" in any case. "ENHANCED" or an empty marker gives no mark.
    const Case cases[] = {
        {"Hand", false, "", 1, "Hand", true},
        {"Hand", false, "", 0, "Hand", false},
        {"Thorax^pa", true, "Original", 1, "Thorax pa ORIGINAL", true},
        {"", true, "ORIGINAL", 0, "ORIGINAL", false},
        {"Hand", true, "ENHANCED", 1, "Hand", false},
        {"Hand", true, "", 1, "Hand", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripLayout::informationLine(c.bodypart, c.hasMarker, c.marker), c.line) << c.line.toStdString();
        EXPECT_EQ(StripLayout::sendMark(c.autoCheck, c.hasMarker, c.marker), c.marked) << c.line.toStdString();
    }
}

TEST(StripLayout, CheckCommandsActOnVisibleEntriesAndCheckOriginalsUnmarksNothing)
{
    StripLayout strip;
    add(strip, Landscape, "Hand ORIGINAL");
    add(strip, Landscape, "Hand");
    add(strip, Landscape, "original");
    add(strip, Landscape, "ORIGINAL");
    strip.entry(2).checked = true;
    strip.entry(4).visible = false;  // removed earlier

    // Only visible entries whose info holds "ORIGINAL" in capitals are checked. An entry already
    // checked stays checked, and the hidden entry 4 is left alone.
    strip.checkOriginals();
    EXPECT_TRUE(strip.entry(1).checked);
    EXPECT_TRUE(strip.entry(2).checked);
    EXPECT_FALSE(strip.entry(3).checked);  // the line must say it in capitals
    EXPECT_FALSE(strip.entry(4).checked);

    strip.checkAll(false);
    EXPECT_FALSE(strip.entry(1).checked || strip.entry(2).checked || strip.entry(3).checked);
    // checkAll changes only visible entries, so the hidden entry 4 stays unchecked.
    strip.checkAll(true);
    EXPECT_TRUE(strip.entry(1).checked && strip.entry(2).checked && strip.entry(3).checked);
    EXPECT_FALSE(strip.entry(4).checked);
}

TEST(StripLayout, RemovingAnEntryClosesTheGapAndTheNextEntryGoesUnderTheLastVisibleOne)
{
    StripLayout strip;
    // A frame this tall keeps the three entries within view.
    strip.frameHeight = 15000;
    for (int i = 0; i < 3; ++i)
        strip.entry(add(strip)).path = QStringLiteral("/store/%1.dcm").arg(i + 1);
    const int panel = strip.panelHeight;
    const int thirdTop = strip.entry(3).top;
    strip.popup = 2;

    // Removing hides the entry, clears its path, shrinks the panel by its height plus one gap,
    // moves later entries up by the same amount, and resets popup to -1 when popup pointed at that
    // entry.
    strip.remove(2);
    EXPECT_FALSE(strip.entry(2).visible);
    EXPECT_TRUE(strip.entry(2).path.isEmpty());
    EXPECT_EQ(strip.panelHeight, panel - Landscape - 100);
    EXPECT_EQ(strip.entry(3).top, thirdTop - Landscape - 100);
    EXPECT_EQ(strip.popup, -1);
    EXPECT_EQ(strip.visibleCount(), 2);
    EXPECT_EQ(strip.paths(), (QStringList{"/store/1.dcm", "/store/3.dcm"}));
    strip.remove(2);  // a second removal of the same entry changes nothing
    EXPECT_EQ(strip.panelHeight, panel - Landscape - 100);

    strip.remove(3);
    int last = -1;
    // Indices are not reused after removal: the next one is 4. It goes under entry 1, the last one
    // still visible.
    EXPECT_EQ(strip.newIndex(&last), 4);
    EXPECT_EQ(last, 1);

    // clear leaves only the template entry at its start position, so numbering starts again at 1,
    // under entry 0.
    strip.clear();
    EXPECT_EQ(strip.count(), 1);
    EXPECT_EQ(strip.entry(0).top, StripLayout::TemplateTop);
    EXPECT_EQ(strip.panelHeight, StripLayout::InitialPanelHeight);
    EXPECT_EQ(strip.newIndex(&last), 1);
    EXPECT_EQ(last, 0);
}
