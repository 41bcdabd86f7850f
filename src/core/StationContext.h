#pragma once

#include "core/Logger.h"
#include "core/Settings.h"
#include "core/SettingsStore.h"
#include "core/StationFolders.h"
#include "core/StationIdentity.h"

#include <QString>

namespace station {

// What every part of one running station shares: its folder, logs, settings
// store and loaded settings. Tests build one on a temporary folder and a
// temporary settings file.
struct StationContext {
    StationContext(const QString& appFolder, const QString& settingsPath)
        : AppFolder(appFolder), logger(appFolder), store(settingsPath), folders(appFolder)
    {
    }

    QString AppFolder;
    Logger logger;
    SettingsStore store;
    StationFolders folders;
    Settings settings;
    StationIdentity identity;
    bool FormLoading = false;
    bool StoreListening = false;
    int ViewerLayout = 1;
    int MammoViewSelection = -1;

    // Callers write debug lines only with "Scanner"/"Debug" = 1.
    void debug(const QString& message, const QString& second = QString()) const
    {
        if (settings.Debug == 1)
            logger.logDebug(message, second);
    }
};

}  // namespace station
