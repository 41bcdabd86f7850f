#pragma once

#include "dicom_toolkit/ToolkitImage.h"

#include <QList>
#include <functional>
#include <map>

namespace station {

// What the user sees of one image loaded into the viewer.
struct ViewState {
    int width = 0;
    int level = 0;
    int scrollX = 0;
    int scrollY = 0;
    double zoom = 0;
    QList<ToolkitLabel> labels;
    int flip = 0;

    // The state of an image as it is displayed now (zoom and scroll in effect).
    static ViewState of(const ToolkitImage& image);
};

// The view states of the images in the viewer, numbered like the strip
// entries they come from; made anew each time a strip image is shown.
class ViewStateList {
public:
    // Strip index shown in the first panel.
    int FirstIndex = 1;
    int SelectedIndex = 0;
    // When true, invert acts on every loaded image. Nothing sets it.
    bool ApplyToAll = false;
    // Told the selected index after every selection, and 1 after every load.
    std::function<void(int)> activate;

    void store(int index, const ViewState& state) { states_[index] = state; }
    bool contains(int index) const { return states_.count(index) != 0; }
    // The entry, made empty when missing.
    ViewState& entry(int index) { return states_[index]; }
    ViewState* selected();
    void select(int index);
    std::map<int, ViewState>& states() { return states_; }
    const std::map<int, ViewState>& states() const { return states_; }
    int count() const { return int(states_.size()); }

private:
    std::map<int, ViewState> states_;
};

}  // namespace station
