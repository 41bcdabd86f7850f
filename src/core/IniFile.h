#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace station {

// A plain INI text file: "[Section]" lines followed by "Key=Value" lines.
// Sections and keys are matched without case, values are text. Each call
// reads or rewrites the file, so other programs always see it complete.
class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // The value, or the default when the file, section or key is missing; at
    // most bufferSize - 1 characters are returned.
    QString read(const QString& section, const QString& key, const QString& defaultValue,
                 int bufferSize = 256) const;
    bool contains(const QString& section, const QString& key) const;
    // Creates the file and the section when needed. False when the file could
    // not be written.
    bool write(const QString& section, const QString& key, const QString& value) const;
    QStringList keys(const QString& section) const;
    // Removes the section with all its keys; true when the file holds no such
    // section afterwards.
    bool removeSection(const QString& section) const;

    static QString readValue(const QString& section, const QString& key, const QString& defaultValue,
                             const QString& file, int bufferSize = 256)
    {
        return IniFile(file).read(section, key, defaultValue, bufferSize);
    }
    static bool writeValue(const QString& section, const QString& key, const QString& value,
                           const QString& file)
    {
        return IniFile(file).write(section, key, value);
    }

private:
    QStringList readLines() const;
    bool writeLines(QStringList lines) const;
    bool find(const QString& section, const QString& key, QString* value) const;
    // Calls visit(key, value) for each key of the section until it returns false.
    void forEachKey(const QString& section, const std::function<bool(const QString&, const QString&)>& visit) const;

    QString path_;
};

}  // namespace station
