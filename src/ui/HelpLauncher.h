#pragma once

#include "core/StationContext.h"

#include <QString>

namespace station {

// The help command: starts the help program beside the station's executable
// with one argument, "<title> <help caption>|<language name>", so that it
// opens the station's help in the language of the run.
class HelpLauncher {
public:
    static QString programPath(const QString& appFolder) { return appFolder + QStringLiteral("/help"); }
    // windowCaption is the main window's caption; the part before the word
    // "Version" names the station.
    static QString argument(const StationContext& context, const QString& windowCaption, const QString& helpCaption);
    // False when there is no help program (nothing happens then) or it did not start.
    static bool run(StationContext& context, const QString& windowCaption);
};

}  // namespace station
