#include "output/widgets/FilmPicture.h"

#include "viewing/widgets/ScaleBurnIn.h"

namespace station {

ToolkitImage FilmPicture::compose(const ToolkitImage& film)
{
    ToolkitImage shown = film.displayedCopy();
    // The film's labels are placed in its own pixels, which the copy keeps.
    QList<ToolkitLabel> visible;
    for (const ToolkitLabel& label : film.labels()) {
        if (label.visible && !label.text.isEmpty())
            visible << label;
    }
    if (visible.isEmpty())
        return shown;
    ToolkitImage burnt = ScaleBurnIn::burn(shown, visible, 8);
    burnt.display().windowWidth = 256;
    burnt.display().windowLevel = 128;
    return burnt;
}

}  // namespace station
