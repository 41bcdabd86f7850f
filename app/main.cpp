#include "StationApplication.h"

#include "core/SettingsStore.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenex"));
    QApplication::setQuitOnLastWindowClosed(false);  // only ExitApplication ends the station

    const QString appFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    station::StationApplication station(appFolder, station::SettingsStore::defaultPath());
    if (!station.claimSingleInstance())
        return 0;
    station.start();
    return app.exec();
}
