#pragma once

#include <QString>

namespace station {

// Title, version, icon and copyright of the station, from Forms/Splash.ini.
struct StationIdentity {
    QString ApplicationTitle = QStringLiteral("Corvana-Scan");
    QString VersionText = versionText();
    QString IconPath;
    QString CopyrightText;

    // Reads [Layout] AppTitle, Icon, Copyright; an icon file that does not
    // exist leaves IconPath empty.
    static StationIdentity read(const QString& appFolder);
    static QString versionText();
    static QString splashIniPath(const QString& appFolder) { return appFolder + QStringLiteral("/Forms/Splash.ini"); }
};

}  // namespace station
