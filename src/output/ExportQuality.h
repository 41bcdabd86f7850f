#pragma once

#include <QString>
#include <array>

namespace station {

// The export dialog's quality: a slider from 0 ("Small File") to 12 ("Big
// File") and four named presets in a combo box that move the slider and
// follow it.
class ExportQuality {
public:
    static constexpr int SliderMinimum = 0;
    static constexpr int SliderMaximum = 12;
    static constexpr int PresetCount = 4;
    // "Maximal": the preset the dialog opens with.
    static constexpr int DefaultPreset = 3;

    struct Preset {
        const char* textKey;  // component text of the combo entry
        int sliderPosition;
    };
    static const std::array<Preset, PresetCount>& presets();

    // The JPEG quality of a slider position: 100 / 12 x position, rounded to
    // the nearest whole number with halves to even (3 -> 25, 12 -> 100).
    static int jpegQuality(int sliderPosition);
    // The preset a slider position selects, or currentPreset when the
    // position lies below every preset (0 to 2).
    static int presetForSlider(int sliderPosition, int currentPreset);
};

}  // namespace station
