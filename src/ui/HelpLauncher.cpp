/*
 * Starts the help program with one argument made from the window caption, the localized "mnuHelp"
 * text and the language name, in the application folder.
 */
#include "ui/HelpLauncher.h"

#include <QFileInfo>
#include <QProcess>

namespace station {

// With a caption like "Station Version …", the argument is "Station " + helpCaption + "|" +
// languageName; the text up to "Version", including its trailing space, is kept.
QString HelpLauncher::argument(const StationContext& context, const QString& windowCaption, const QString& helpCaption)
{
    const qsizetype version = windowCaption.indexOf(QStringLiteral("Version"));
    // A caption without the word still names the station by its title.
    const QString station
        = version >= 0 ? windowCaption.left(version) : context.identity.ApplicationTitle + QLatin1Char(' ');
    return station + helpCaption + QLatin1Char('|') + context.texts->languageName();
}

bool HelpLauncher::run(StationContext& context, const QString& windowCaption)
{
    const QString program = programPath(context.AppFolder);
    // Returns false without starting anything when the program file does not exist.
    if (!QFileInfo(program).isFile())
        return false;
    QString helpCaption;
    {
        // The Batch object exists only for the lookup of this one component text.
        LanguageTexts::Batch batch(*context.texts);
        helpCaption = context.texts->ComponentText(QStringLiteral("mnuHelp"));
    }
    // startDetached returns false if the process fails to start; the help program runs on
    // independently, with the application folder as its working directory.
    return QProcess::startDetached(program, {argument(context, windowCaption, helpCaption)}, context.AppFolder);
}

}  // namespace station
