#pragma once

#include "core/Logger.h"
#include "core/SettingsStore.h"

#include <QString>

namespace station {

// A dialog's stored position and size in twips, under "Position"/<window name>
// as "Left,Top,Width,Height".
struct WindowPlacement {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;

    // Windows apply a placement only when it carries a size.
    bool hasSize() const { return Width != 0 && Height != 0; }

    static WindowPlacement LoadWindowPlacement(const SettingsStore& store, const Logger& logger,
                                               const QString& windowName);
    static void SaveWindowPlacement(const SettingsStore& store, const QString& windowName, qint32 left,
                                    qint32 top, qint32 width, qint32 height);
};

}  // namespace station
