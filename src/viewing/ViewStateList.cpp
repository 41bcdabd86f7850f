/*
 * Captures an image's current view and keeps a map of such views by strip index, together with the
 * selected index and a callback run on selection.
 */
#include "viewing/ViewStateList.h"

namespace station {

ViewState ViewState::of(const ToolkitImage& image)
{
    const ToolkitDisplay& d = image.display();
    ViewState s;
    s.width = d.windowWidth;
    s.level = d.windowLevel;
    // The values in effect are taken, not the requested ones, so the state restores what was
    // actually on screen.
    s.scrollX = d.scrollXInEffect;
    s.scrollY = d.scrollYInEffect;
    s.zoom = d.zoomInEffect;
    s.labels = image.labels();
    s.flip = d.flip;
    return s;
}

ViewState* ViewStateList::selected()
{
    const auto found = states_.find(SelectedIndex);
    // The pointer is null for an index with no stored state; std::map keeps it valid until that
    // entry is erased.
    return found == states_.end() ? nullptr : &found->second;
}

void ViewStateList::select(int index)
{
    // The index is stored before the callback runs, so selected() already returns the new entry
    // inside it.
    SelectedIndex = index;
    if (activate)
        activate(index);
}

}  // namespace station
