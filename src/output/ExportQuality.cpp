/*
 * Maps the export dialog's quality slider to a JPEG quality and to one of the four combo presets,
 * whose slider positions come from one static table ordered by rising position.
 */
#include "output/ExportQuality.h"

#include <cmath>

namespace station {

const std::array<ExportQuality::Preset, ExportQuality::PresetCount>& ExportQuality::presets()
{
    static const std::array<Preset, PresetCount> table = {{
        {"cboQuality.Less", 3},
        {"cboQuality.Medium", 5},
        {"cboQuality.High", 8},
        {"cboQuality.Maximal", 10},
    }};
    return table;
}

int ExportQuality::jpegQuality(int sliderPosition)
{
    // Example: position 5 gives 100 / 12 × 5 ≈ 41.67, which rounds to 42.
    return int(std::nearbyint(100.0 / SliderMaximum * sliderPosition));
}

int ExportQuality::presetForSlider(int sliderPosition, int currentPreset)
{
    // The highest preset whose position the slider has reached.
    for (int preset = PresetCount - 1; preset >= 0; --preset) {
        // Searching from the top relies on the table rising in position.
        if (sliderPosition >= presets()[preset].sliderPosition)
            return preset;
    }
    return currentPreset;
}

}  // namespace station
