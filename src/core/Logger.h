#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace station {

// The two plain-text logs under AppFolder/Logs. Writing never fails towards
// the caller: a lost log line must not turn into a lost exposure.
class Logger {
public:
    static constexpr qint64 RotationLimit = 1000000;

    explicit Logger(QString appFolder);

    void logError(int number, const QString& description, const QString& source) const;
    // Callers only call this when "Scanner"/"Debug" is 1.
    void logDebug(const QString& message, const QString& second = QString()) const;

    QString logFolder() const;
    QString errorLogPath() const;
    QString debugLogPath() const;

    // Tests pin the clock to check rotation names and line layout.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    static QString errorLine(const QDateTime& when, int number, const QString& description,
                             const QString& source);
    static QString debugLine(const QDateTime& when, const QString& message, const QString& second);
    // The text with line breaks and other control characters shown as \xNN.
    static QString oneLine(const QString& text);

private:
    void append(const QString& baseName, const QString& line) const;

    QString appFolder_;
    std::function<QDateTime()> clock_;
};

}  // namespace station
