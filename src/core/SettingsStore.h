#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace station {

// The per-user settings store of application "Plenex": sections, keys and
// text values in one INI file per user. Reading a missing key yields the
// caller's default; a store that cannot be written loses the change quietly.
class SettingsStore {
public:
    static constexpr const char* ApplicationName = "Plenex";

    explicit SettingsStore(QString filePath) : filePath_(std::move(filePath)) {}

    // <XDG config folder>/Plenex/Plenex.ini; XDG_CONFIG_HOME redirects it.
    static QString defaultPath();
    // A sub-store such as "Plenex\Printers": <config>/Plenex/Printers.ini.
    static QString defaultSubPath(const QString& subKey);

    const QString& filePath() const { return filePath_; }
    // The sub-store "Plenex\\<subKey>" beside this store's file (Printers.ini
    // beside Plenex.ini), so that a store in a test folder keeps its printers there too.
    SettingsStore subStore(const QString& subKey) const;

    QString text(const QString& section, const QString& key, const QString& defaultValue) const;
    void setText(const QString& section, const QString& key, const QString& value) const;
    bool contains(const QString& section, const QString& key) const;
    // Removes a section with all its keys (a registry key with its values).
    void removeSection(const QString& section) const;
    QStringList keys(const QString& section) const;

    // Conversions that accept both the "True"/"False" and the numeric forms.
    static std::optional<bool> toBool(const QString& text);
    static std::optional<qint16> toSmallInt(const QString& text);
    static std::optional<qint32> toInt(const QString& text);
    static std::optional<float> toReal(const QString& text);
    static QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

private:
    QString filePath_;
};

}  // namespace station
