/*
 * Maps a settings store onto one INI file whose path is the only state it keeps. Every read or
 * write opens an IniFile on that path, so each call sees what earlier calls wrote. defaultPath and
 * defaultSubPath place files in a folder named after the application under the user's config
 * folder, while subStore places a sibling file beside the current one. The converters parse stored
 * text: True and False count as -1 and 0, numbers are read as doubles, and integer types get
 * rounding and a range check.
 */
#include "core/SettingsStore.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>
#include <limits>

namespace station {

QString SettingsStore::defaultPath()
{
    return defaultSubPath(QString::fromLatin1(ApplicationName));
}

QString SettingsStore::defaultSubPath(const QString& subKey)
{
    // When Qt reports no writable config location, the path falls back to ~/.config under the home
    // folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    QString name = subKey;
    // Backslashes become slashes so that "X\Printers" and "X/Printers" both keep only their last
    // component, "Printers", giving <base>/<application>/Printers.ini.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString leaf = name.section(QLatin1Char('/'), -1);
    return base + QLatin1Char('/') + QString::fromLatin1(ApplicationName) + QLatin1Char('/') + leaf
           + QStringLiteral(".ini");
}

QString SettingsStore::text(const QString& section, const QString& key, const QString& defaultValue) const
{
    // No buffer limit for the store itself: registry strings are not cut.
    return IniFile(filePath_).read(section, key, defaultValue, 0);
}

void SettingsStore::setText(const QString& section, const QString& key, const QString& value) const
{
    // Each write opens the file afresh; no change is held back between calls.
    IniFile(filePath_).write(section, key, value);
}

SettingsStore SettingsStore::subStore(const QString& subKey) const
{
    QString name = subKey;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The folder comes from this store's own file, not from the config folder, so a store at
    // /tmp/t/a.ini yields /tmp/t/Printers.ini.
    return SettingsStore(QFileInfo(filePath_).absolutePath() + QLatin1Char('/') + name.section(QLatin1Char('/'), -1)
                         + QStringLiteral(".ini"));
}

void SettingsStore::removeSection(const QString& section) const { IniFile(filePath_).removeSection(section); }

QStringList SettingsStore::keys(const QString& section) const { return IniFile(filePath_).keys(section); }

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return IniFile(filePath_).contains(section, key);
}

namespace {
std::optional<double> number(const QString& text)
{
    const QString t = text.trimmed();
    // The text is trimmed and compared case-insensitively, so " true " reads as -1.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return -1.0;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return 0.0;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <class T>
std::optional<T> rounded(const QString& text)
{
    const auto value = number(text);
    if (!value)
        return std::nullopt;
    // Halves go to the even neighbour, as every real-to-integer conversion here.
    const double r = std::nearbyint(*value);
    // The check runs on the rounded value: for qint16, "32767.4" gives 32767, but "32767.5" rounds
    // to the even 32768 and is refused.
    if (r < std::numeric_limits<T>::min() || r > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(r);
}
}  // namespace

std::optional<bool> SettingsStore::toBool(const QString& text)
{
    const auto value = number(text);
    if (!value)
        return std::nullopt;
    // Any non-zero number is true, for example "2", "-1" or "0.5"; "0" and "False" are false;
    // unreadable text gives no value.
    return *value != 0.0;
}

std::optional<qint16> SettingsStore::toSmallInt(const QString& text) { return rounded<qint16>(text); }
std::optional<qint32> SettingsStore::toInt(const QString& text) { return rounded<qint32>(text); }

std::optional<float> SettingsStore::toReal(const QString& text)
{
    const auto value = number(text);
    if (!value)
        return std::nullopt;
    // The double is narrowed to float, so "0.1" becomes the nearest float value.
    return static_cast<float>(*value);
}

}  // namespace station
