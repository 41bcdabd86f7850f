#pragma once

#include "core/StationContext.h"
#include "ui/CaptionLoader.h"

#include <QPushButton>
#include <QWidget>

namespace station {

// The mammography view-position buttons (picViewPos): at most one of "LCC",
// "RCC", "LMLO", "RMLO" is chosen, shown green, and image creation writes it
// into the next image. Pressing the chosen button again clears the choice.
class ViewPositionSelector : public QWidget {
    Q_OBJECT
public:
    explicit ViewPositionSelector(StationContext& context, QWidget* parent = nullptr);

    QPushButton* optViewPosition[4] = {nullptr, nullptr, nullptr, nullptr};

    // The mouse-up on button index: choose it, or clear it when it is chosen.
    void press(int index);
    int selection() const { return ctx_.MammoViewSelection; }
    // Shows the station's current choice (after it was reset elsewhere).
    void showSelection();
    void loadCaptions(CaptionLoader& captions);

    static inline const QColor SelectedColour = QColor(0, 192, 0);

private:
    StationContext& ctx_;
};

}  // namespace station
