#pragma once

#include "core/StationContext.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace station::test {

// A station on a temporary folder with its own settings file: tests never
// touch a user's real settings or station.
class TestStation {
public:
    TestStation();

    QString path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }
    const QString& appFolder() const { return appFolder_; }
    StationContext& context() { return *context_; }
    QString settingsPath() const { return dir_.path() + QStringLiteral("/config/Plenex/Plenex.ini"); }

    // Helpers to lay files down.
    void writeFile(const QString& relative, const QByteArray& content) const;
    QByteArray readFile(const QString& relative) const;

private:
    QTemporaryDir dir_;
    QString appFolder_;
    std::unique_ptr<StationContext> context_;
};

// The station folder the build assembled (data, databases, LUT presets).
QString builtStationFolder();
QString sourceFolder();

}  // namespace station::test
