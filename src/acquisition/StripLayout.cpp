/*
 * Keeps the strip's geometry and send marks in twips, with no widgets involved. Each entry's top
 * is stacked from the entry above it plus a gap. place(), resize() and remove() move the later
 * entries and the panel height together, then call UpdateStripScrollbar() so the scroll range
 * follows. setScrollValue() is the only place that moves panelTop, and every scroll path goes
 * through it.
 */
#include "acquisition/StripLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace station {

StripLayout::StripLayout()
{
    clear();
}

// With the default rounding mode, ties go to the even integer: 2.5 gives 2 and 3.5 gives 4.
int StripLayout::roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

// Example: body part "HAND^LEFT" with the marker "original" gives "HAND LEFT ORIGINAL". The marker
// is compared without regard to case.
QString StripLayout::informationLine(const QString& bodypart, bool hasProcessingMarker, const QString& marker)
{
    QString line = bodypart;
    if (hasProcessingMarker && marker.toUpper() == QLatin1String("ORIGINAL"))
        line = line.isEmpty() ? QStringLiteral("ORIGINAL") : line + QStringLiteral(" ORIGINAL");
    return line.replace(QLatin1Char('^'), QLatin1Char(' '));
}

bool StripLayout::sendMark(int autoCheckSend, bool hasProcessingMarker, const QString& marker)
{
    // A processed image is never ticked. Any other image is ticked only when AutoCheckSend is
    // exactly 1, so 0 and 2 both leave it unticked.
    if (hasProcessingMarker && marker.toUpper() != QLatin1String("ORIGINAL"))
        return false;
    return autoCheckSend == 1;
}

int StripLayout::visibleCount() const
{
    int n = 0;
    for (const Entry& e : entries_)
        n += e.visible ? 1 : 0;
    return n;
}

QStringList StripLayout::checkedPaths() const
{
    QStringList paths;
    // Starting at 1 skips the template.
    for (int i = 1; i < count(); ++i) {
        const Entry& e = entries_[i];
        if (e.visible && e.checked && !e.path.isEmpty())
            paths << e.path;
    }
    return paths;
}

int StripLayout::lastVisible() const
{
    for (int i = count() - 1; i >= 1; --i) {
        if (entries_[i].visible)
            return i;
    }
    // With nothing visible, the answer is the template, so a new entry is placed under it.
    return 0;
}

int StripLayout::newIndex(int* last) const
{
    // The new index is always past every existing entry, hidden ones included. Example: entries 0
    // to 3 with entry 3 removed give index 4, placed under entry 2.
    if (count() > 1) {
        *last = lastVisible();
        return count();
    }
    *last = 0;
    return 1;
}

void StripLayout::ensure(int index)
{
    while (count() <= index)
        entries_.append(Entry());
}

bool StripLayout::place(int index, int last)
{
    Entry& e = entries_[index];
    const Entry& above = entries_[last];
    // Example: the template at -1000 with height 1000 puts entry 1 at -1000 + 1000 + 100 = 100. At
    // height 1500 its bottom is 1600, which is no more than 1935, so the panel stays. Entry 2 then
    // starts at 1700, its bottom reaches 3200, and the panel grows to 3300.
    e.top = above.top + above.height + Gap;
    const int bottom = e.top + e.height;
    if (bottom <= panelHeight)
        return false;
    panelHeight = bottom + Gap;
    UpdateStripScrollbar();
    ScrollStripIntoView(e.top, e.height);
    return true;
}

void StripLayout::resize(int index, int width, int height)
{
    if (index < 1 || index >= count())
        return;
    Entry& e = entries_[index];
    const int shift = height - e.height;
    e.width = width;
    e.height = height;
    // A hidden entry takes no room, so its new size moves nothing.
    if (!e.visible || shift == 0)
        return;
    for (int i = index + 1; i < count(); ++i)
        entries_[i].top += shift;
    panelHeight += shift;
    UpdateStripScrollbar();
}

void StripLayout::select(int index)
{
    if (selected_ != index && selected_ >= 0 && selected_ < count())
        entries_[selected_].bordered = false;
    if (index >= 0 && index < count())
        entries_[index].bordered = true;
    // An index out of range is still stored, but no entry gets the border.
    selected_ = index;
}

void StripLayout::remove(int index)
{
    if (index < 1 || index >= count() || !entries_[index].visible)
        return;
    Entry& e = entries_[index];
    e.path.clear();
    e.archived = false;
    e.visible = false;
    // Example: a 1500-high entry moves every later entry up by 1600.
    const int shift = e.height + Gap;
    panelHeight -= shift;
    for (int i = index + 1; i < count(); ++i)
        entries_[i].top -= shift;
    popup = -1;
    UpdateStripScrollbar();
}

void StripLayout::removeEntries()
{
    // From the constructor the list is still empty, so the template is created here before it is
    // kept.
    if (entries_.isEmpty())
        entries_.append(Entry());
    entries_.resize(1);
    selected_ = 0;
    popup = -1;
}

void StripLayout::reset()
{
    // reset() indexes entry 0, which is why clear() calls removeEntries() first.
    entries_[0].top = TemplateTop;
    panelHeight = InitialPanelHeight;
    UpdateStripScrollbar();
}

void StripLayout::clear()
{
    removeEntries();
    reset();
    setScrollValue(0);
}

void StripLayout::UpdateStripScrollbar()
{
    // Example: a 1500-twip frame over a 3300-twip panel gives -1800 / 15 = -120 pixels, so
    // scrollMax is 120.
    const int d = frameHeight - panelHeight;
    int p = roundHalfEven(double(d) / TwipsPerPixel);
    if (std::abs(p) > MaxScroll)
        p = p < 0 ? -MaxScroll : MaxScroll;
    // Only a panel taller than the frame has anything to scroll; a shorter
    // one would otherwise let the user push every entry out of sight.
    scrollMax = p < 0 ? -p : 0;
    if (scrollValue > scrollMax)
        setScrollValue(scrollMax);

    // One large step per logarithm of the entries; with one entry or none
    // there is no logarithm to divide by and the steps stay. A step of 0 is
    // no step: the bar keeps the one it had.
    const int entries = visibleCount();
    if (entries >= 2) {
        // Example: 8 entries give log 8 ≈ 2.08, which rounds to 2, so largeChange is 60 and
        // smallChange is 20. With 2 or 3 entries the divisor is 1 and largeChange equals
        // scrollMax.
        const int divisor = roundHalfEven(std::log(double(entries)));
        if (divisor > 0 && scrollMax / divisor >= 1)
            largeChange = scrollMax / divisor;
    }
    const int small = roundHalfEven(largeChange / 3.0);
    if (small >= 1)
        smallChange = small;
}

void StripLayout::ScrollStripIntoView(int top, int height)
{
    // |panelTop| is the scrolled offset in twips. The check looks only at the entry's bottom, and
    // when that bottom is out of view the strip jumps to the end rather than to the entry.
    const int visibleBottom = std::abs(panelTop) + frameHeight;
    if (visibleBottom >= top && visibleBottom >= top + height)
        return;
    setScrollValue(scrollMax);
}

void StripLayout::setScrollValue(int value)
{
    // scrollMax is never negative, so the clamp range is valid. Example: a value of 20 puts
    // panelTop at -300.
    scrollValue = std::clamp(value, scrollMin, scrollMax);
    panelTop = -scrollValue * TwipsPerPixel;
}

void StripLayout::scrollDown()
{
    // The touch step is round(500 / 15) = 33 pixels.
    const int step = touchStep();
    setScrollValue(scrollValue + step > scrollMax ? scrollMax : scrollValue + step);
}

void StripLayout::scrollUp()
{
    if (scrollValue <= scrollMin)
        return;
    const int step = touchStep();
    // A value below one step goes straight to the top.
    setScrollValue(scrollValue < step ? scrollMin : scrollValue - step);
}

void StripLayout::checkAll(bool marked)
{
    for (Entry& e : entries_) {
        if (e.visible)
            e.checked = marked;
    }
}

void StripLayout::checkOriginals()
{
    for (Entry& e : entries_) {
        if (e.visible && e.info.contains(QLatin1String("ORIGINAL")))
            e.checked = true;
    }
}

QStringList StripLayout::paths() const
{
    QStringList list;
    for (int i = 1; i < count(); ++i) {
        if (entries_[i].visible && !entries_[i].path.isEmpty())
            list << entries_[i].path;
    }
    return list;
}

}  // namespace station
