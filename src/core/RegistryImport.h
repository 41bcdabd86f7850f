#pragma once

#include "core/SettingsStore.h"

#include <QString>

namespace station {

// The one-time settings import of an installation (".reg" text): values under
// "...\VB and VBA Program Settings\Plenex\<section>" go into the settings
// store; values of other keys have no meaning here and are skipped.
class RegistryImport {
public:
    // Number of values imported, or -1 when the file cannot be read.
    static int importFile(const QString& regFile, const SettingsStore& store);
    // Start-up step: runs until it succeeded once; then "tiff.DONE" is written.
    static bool runOnce(const QString& appFolder, const SettingsStore& store);
};

}  // namespace station
