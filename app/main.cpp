/*
 * Starts the station by timing the process from its first line, creating the Qt application and
 * handing over to StationApplication; if claimSingleInstance fails it returns 0 at once, otherwise
 * the Qt event loop runs.
 */
#include "StationApplication.h"

#include "core/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenex"));
    QApplication::setQuitOnLastWindowClosed(false);  // only ExitApplication ends the station

    const QString appFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    station::StationApplication station(appFolder, station::SettingsStore::defaultPath(), sinceStart);
    if (!station.claimSingleInstance())
        return 0;
    station.start();
    return app.exec();
}
