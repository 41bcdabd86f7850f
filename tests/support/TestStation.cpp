/*
 * Backs TestStation with a temporary folder holding a station folder and a config folder, and
 * resolves the build and source folders, which environment variables can override.
 */
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station::test {

TestStation::TestStation()
{
    appFolder_ = dir_.path() + QStringLiteral("/station");
    QDir().mkpath(appFolder_);
    QDir().mkpath(dir_.path() + QStringLiteral("/config/Plenex"));
    // Set before StationContext is built, so config lookups under XDG_CONFIG_HOME land in the
    // temporary folder; the variable is process wide and stays set after the TestStation is gone.
    qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
    context_ = std::make_unique<StationContext>(appFolder_, settingsPath());
    // The inbox's decode check sits beside the station's executable, as in the built station.
    QFile::link(builtStationFolder() + QStringLiteral("/corvana-decode-check"),
                appFolder_ + QStringLiteral("/corvana-decode-check"));
}

void TestStation::writeFile(const QString& relative, const QByteArray& content) const
{
    const QString full = appFolder_ + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // When the file cannot be opened nothing is written and nothing is reported.
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray TestStation::readFile(const QString& relative) const
{
    QFile file(appFolder_ + QLatin1Char('/') + relative);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString builtStationFolder()
{
    // The environment variable wins over the compiled-in folder; "/station" is appended either
    // way.
    return qEnvironmentVariable("STATION_BUILD_DIR", QStringLiteral(STATION_BUILD_DIR)) + QStringLiteral("/station");
}

QString sourceFolder() { return qEnvironmentVariable("STATION_SOURCE_DIR", QStringLiteral(STATION_SOURCE_DIR)); }

}  // namespace station::test
