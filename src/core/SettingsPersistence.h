#pragma once

#include "core/Settings.h"
#include "core/SettingsStore.h"

namespace station {

// LoadSettings / SaveSettings: the key tables that map the store onto
// Settings, kept in one place so that loader and saver cannot drift apart.
class SettingsPersistence {
public:
    // Fills settings key by key; a key whose text does not convert leaves its
    // field unchanged. Reads steanote.dat last. The caller moves the main
    // window to settings.x / settings.y.
    static void LoadSettings(const SettingsStore& store, const QString& appFolder, Settings& settings);
    // Writes every saved key, "Position"/"x","y" from the given window
    // position, "ImageStorageDir" (ImageStore when it is empty) and the
    // Steanote keys.
    static void SaveSettings(const SettingsStore& store, const QString& appFolder, const Settings& settings,
                             float windowLeftTwips, float windowTopTwips);

    static QString steanotePath(const QString& appFolder) { return appFolder + QStringLiteral("/steanote.dat"); }
};

}  // namespace station
