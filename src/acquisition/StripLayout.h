#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace station {

// The exposure strip as numbers: where each entry sits in the scrolled inner
// panel, its send mark and information line, and the scroll bar. Lengths are
// twips (15 per pixel) like the window design they come from; scroll values
// are pixels, as the scroll bar counts them. The strip widget shows this
// state; every rule of the strip lives here so that it is tested without a window.
//
// Entry 0 is the template: never shown, it only gives the first entry its
// place. Removed entries stay in the list, hidden, until the study ends.
class StripLayout {
public:
    static constexpr int TwipsPerPixel = 15;
    // Between two entries, and below the last one when the panel grows.
    static constexpr int Gap = 100;
    static constexpr int InitialPanelHeight = 1935;
    // The template sits above the panel so that entry 1 starts one gap below its top.
    static constexpr int TemplateTop = -1000;
    static constexpr int TemplateHeight = 1000;
    static constexpr int TemplateWidth = 125 * TwipsPerPixel;
    static constexpr int TouchStepTwips = 500;
    static constexpr int MaxScroll = 32767;

    struct Entry {
        int top = 0;
        int width = TemplateWidth;
        int height = TemplateHeight;
        bool visible = false;
        bool checked = false;
        bool bordered = false;
        bool archived = false;  // node 1 stored the image (the marker the browser and the send set)
        QString info;
        QString path;  // the image file the entry shows ("" once removed)
    };

    StripLayout();

    static int roundHalfEven(double value);
    static int pixels(int twips) { return roundHalfEven(double(twips) / TwipsPerPixel); }

    // The information line: the body part, " ORIGINAL" for an unprocessed
    // image (just "ORIGINAL" without body part), "^" shown as blanks.
    static QString informationLine(const QString& bodypart, bool hasProcessingMarker, const QString& marker);
    // Ticked for sending: as "AutoCheckSend" says, except that a processed
    // image (a marker other than "ORIGINAL") is never ticked on its own.
    static bool sendMark(int autoCheckSend, bool hasProcessingMarker, const QString& marker);

    // --- Entries ---------------------------------------------------------------------
    int count() const { return int(entries_.size()); }
    Entry& entry(int index) { return entries_[index]; }
    const Entry& entry(int index) const { return entries_[index]; }
    int visibleCount() const;
    // The files of the visible, ticked entries in strip order: what the mail export takes.
    QStringList checkedPaths() const;
    int lastVisible() const;
    // The index the next entry takes and the entry it goes under.
    int newIndex(int* last) const;
    // Creates entries up to index when they do not exist yet.
    void ensure(int index);
    // Top of entry index := bottom of entry last + gap. When its bottom then
    // lies below the panel, the panel grows to it plus a gap, the scroll
    // range follows and the strip scrolls to show the entry; true then.
    bool place(int index, int last);
    // The entry's picture has a new size (a turned image saved): the entries
    // under a visible one move by the change of height, the panel with them.
    void resize(int index, int width, int height);
    // The entry gets the border; the one selected before loses it.
    void select(int index);
    int selected() const { return selected_; }
    int popup = -1;

    // "Remove Selected" for the strip: the entry is hidden and forgets its
    // file, the panel shrinks by its height and a gap, and later entries move up.
    void remove(int index);
    // Ending a study: every entry but the template goes (removeEntries), the
    // panel and the template start over (reset), the strip scrolls to its top.
    void removeEntries();
    void reset();
    void clear();

    // --- Inner panel and scroll bar --------------------------------------------------------
    int panelHeight = InitialPanelHeight;
    int panelTop = 0;
    // The visible frame's height; the widget keeps it up to date.
    int frameHeight = 0;
    int scrollMax = 0;
    int scrollValue = 0;
    int largeChange = 1;
    int smallChange = 1;
    static constexpr int scrollMin = 0;

    void UpdateStripScrollbar();
    void ScrollStripIntoView(int top, int height);
    // The scroll bar moved (by the user or the program): the panel follows.
    void setScrollValue(int value);
    int touchStep() const { return roundHalfEven(double(TouchStepTwips) / TwipsPerPixel); }
    void scrollDown();
    void scrollUp();

    // --- Send marks --------------------------------------------------------------------------
    void checkAll(bool marked);
    // Ticks every visible entry whose line says "ORIGINAL"; unticks none.
    void checkOriginals();
    // The image files of the visible entries in index order.
    QStringList paths() const;

private:
    QList<Entry> entries_;
    int selected_ = 0;
};

}  // namespace station
