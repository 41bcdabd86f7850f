/*
 * Turns the 3 x 3 touch pad's buttons into steps of 10 on the window or the scroll, and computes
 * the scroll that centres an image. pattern maps a button to its flags. applyStep adds their
 * signed steps to the display. centredScroll needs no pad state.
 */
#include "viewing/TouchWindowPad.h"

#include <algorithm>
#include <cmath>

namespace station {

TouchWindowPad::Pattern TouchWindowPad::pattern(int index)
{
    switch (index) {
    case 0:
        // Top-left lowers the width and raises the level. Any index outside 0 to 8 but 4 also
        // gives all-false flags, so it changes nothing.
        return {false, true, true, false};
    case 1:
        return {false, false, true, false};
    case 2:
        return {true, false, true, false};
    case 3:
        return {false, true, false, false};
    case 5:
        return {true, false, false, false};
    case 6:
        return {false, true, false, true};
    case 7:
        return {false, false, false, true};
    case 8:
        return {true, false, false, true};
    default:
        return {};
    }
}

void TouchWindowPad::applyStep(ToolkitDisplay& display, int index, Mode mode)
{
    const Pattern p = pattern(index);
    // Opposite flags cancel: across is +10 for A, -10 for B, and 0 for both or neither.
    const int across = (p.a ? Step : 0) - (p.b ? Step : 0);
    const int up = (p.c ? Step : 0) - (p.d ? Step : 0);
    if (mode == PanMode) {
        display.scrollX += across;
        // A positive up moves the image up the panel, which lowers scroll Y.
        display.scrollY -= up;
    } else {
        // Like the drag, a held button never takes the width through 0.
        const bool inverted = display.windowWidth < 0;
        const int width = display.windowWidth + across;
        // The sign of the width is kept: 5 - 10 gives 1, -5 + 10 gives -1, and a width of 0 counts
        // as not inverted.
        display.windowWidth = inverted ? std::min(width, -1) : std::max(width, 1);
        display.windowLevel += up;
    }
}

QPoint TouchWindowPad::centredScroll(QSize panel, double zoom, QSize displayedImage)
{
    // Panel 800 x 600 at zoom 0.5 on a 2000 x 1000 image gives (100, -50); halves round to even,
    // so 0.5 becomes 0.
    return QPoint(int(std::nearbyint((zoom * displayedImage.width() - panel.width()) / 2.0)),
                  int(std::nearbyint((zoom * displayedImage.height() - panel.height()) / 2.0)));
}

}  // namespace station
