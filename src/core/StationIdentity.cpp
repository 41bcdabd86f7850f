#include "core/StationIdentity.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace station {

QString StationIdentity::versionText()
{
    return QStringLiteral("Version %1.%2.%3").arg(STATION_VERSION_MAJOR).arg(STATION_VERSION_MINOR).arg(STATION_VERSION_PATCH);
}

StationIdentity StationIdentity::read(const QString& appFolder)
{
    StationIdentity id;
    const IniFile ini(splashIniPath(appFolder));
    const QString layout = QStringLiteral("Layout");
    // Each value is read with the limit argument 256, and a missing key keeps the default shown
    // here.
    id.ApplicationTitle = ini.read(layout, QStringLiteral("AppTitle"), QStringLiteral("Corvana-Scan"), 256);
    id.VersionText = versionText();
    id.IconPath = ini.read(layout, QStringLiteral("Icon"), QString(), 256);
    id.CopyrightText = ini.read(layout, QStringLiteral("Copyright"), QString(), 256);
    if (!id.IconPath.isEmpty()) {
        QString icon = id.IconPath;
        icon.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Relative icon names are relative to the station folder.
        if (QFileInfo(icon).isRelative())
            icon = QDir(appFolder).filePath(icon);
        // For example, "img\logo.ico" becomes <appFolder>/img/logo.ico and is kept only if that
        // file exists.
        id.IconPath = QFileInfo::exists(icon) ? icon : QString();
    }
    return id;
}

}  // namespace station
