#pragma once

#include "rendering/ToolkitDisplay.h"

#include <QPoint>
#include <QSize>

namespace station {

// The nine buttons of the touch window/level panel, 3 x 3 row by row. Each
// outer button carries four flags A B C D: A adds 10 to the width (pan: to
// scroll X), B subtracts 10 from it, C adds 10 to the level (pan: subtracts
// 10 from scroll Y), D subtracts 10 from the level (pan: adds 10 to scroll Y).
// The centre button (4) has no pattern.
class TouchWindowPad {
public:
    enum Mode { WindowMode = 0, PanMode = 1 };
    static constexpr int Step = 10;
    static constexpr int CentreButton = 4;

    struct Pattern {
        bool a = false;
        bool b = false;
        bool c = false;
        bool d = false;
    };

    static Pattern pattern(int index);
    // One repetition of a held outer button.
    static void applyStep(ToolkitDisplay& display, int index, Mode mode);
    // The scroll that puts the middle of the displayed image in the middle of
    // the panel: (z x image - panel) / 2 per axis, negative where the image
    // is the smaller one.
    static QPoint centredScroll(QSize panel, double zoom, QSize displayedImage);
};

}  // namespace station
