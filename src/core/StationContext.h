#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "core/MessageCache.h"
#include "core/Settings.h"
#include "core/SettingsStore.h"
#include "core/StationFolders.h"
#include "core/StationIdentity.h"

#include <QString>
#include <memory>

namespace station {

// What every part of one running station shares: its folder, logs, settings
// store and loaded settings. Tests build one on a temporary folder and a
// temporary settings file.
struct StationContext {
    StationContext(const QString& appFolder, const QString& settingsPath)
        : AppFolder(appFolder), logger(appFolder), store(settingsPath), folders(appFolder),
          texts(std::make_unique<LanguageTexts>(appFolder, 0))
    {
    }

    QString AppFolder;
    Logger logger;
    SettingsStore store;
    StationFolders folders;
    Settings settings;
    StationIdentity identity;
    // The language of this run and its messages 1..67 (set up at program entry).
    std::unique_ptr<LanguageTexts> texts;
    MessageCache messages;
    bool FormLoading = false;
    bool StoreListening = false;
    int ViewerLayout = 1;
    int MammoViewSelection = -1;

    // Chooses the language for the whole run and reads the cached messages.
    // A missing language database leaves them empty; that is worth one line
    // in the error log, since every caption then keeps its design text.
    void setUpTexts(int languageIndex)
    {
        texts = std::make_unique<LanguageTexts>(AppFolder, languageIndex);
        if (!messages.fill(*texts))
            logger.logError(-1, QStringLiteral("Language database not available: ") + texts->databasePath(),
                            QStringLiteral("Global Main"));
    }

    // Callers write debug lines only with "Scanner"/"Debug" = 1.
    void debug(const QString& message, const QString& second = QString()) const
    {
        if (settings.Debug == 1)
            logger.logDebug(message, second);
    }
};

}  // namespace station
