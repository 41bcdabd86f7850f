#pragma once

#include "core/Logger.h"

#include <QString>

namespace station {

// The per-body-part preset read from LUT/<body part>/defaultwl.ini: window
// offsets for new images plus the orientation and edge enhancement given to
// images of that body part. A plain line file despite its extension.
struct BodypartPreset {
    qint32 AutoFilter = 0;
    QString Bodypart;
    qint32 WidthOffset = 0;
    qint32 LevelOffset = 0;
    qint32 Rotation = 0;
    qint32 Flip = 0;
    qint32 EdgeEnhancement = 0;  // tenths
    qint32 EdgeLength = 0;

    static QString presetPath(const QString& appFolder, const QString& bodypart);

    // Reads the preset of the given body part. A missing file gives all zeros
    // and an empty Bodypart; a line that does not parse is logged under
    // "MainForm GetWindowOffset" and its field stays 0.
    static BodypartPreset GetWindowOffset(const QString& appFolder, const QString& bodypart, const Logger& logger);

    // Writes the file the way the presets dialog does: "a | b" lines, the
    // rotation and flip values, then the entry indexes.
    static bool write(const QString& appFolder, const BodypartPreset& preset, int rotationValue, int flipValue);
};

}  // namespace station
