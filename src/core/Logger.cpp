#include "core/Logger.h"

#include "core/DateTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station {

Logger::Logger(QString appFolder)
    : appFolder_(std::move(appFolder)), clock_([] { return QDateTime::currentDateTime(); })
{
}

QString Logger::logFolder() const { return appFolder_ + QStringLiteral("/Logs"); }
QString Logger::errorLogPath() const { return logFolder() + QStringLiteral("/Error.log"); }
QString Logger::debugLogPath() const { return logFolder() + QStringLiteral("/Debug.log"); }

QString Logger::oneLine(const QString& text)
{
    // A text from outside (a file name) may hold line breaks; shown escaped,
    // they cannot split an entry or forge one.
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029)
            line += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

QString Logger::errorLine(const QDateTime& when, int number, const QString& description,
                          const QString& source)
{
    // The sign position holds a blank for non-negative numbers; no separator
    // between description and source, exactly as log readers expect.
    const QString numberText = number >= 0 ? QLatin1Char(' ') + QString::number(number)
                                           : QString::number(number);
    return DateTexts::generalDate(when) + numberText + QLatin1Char(' ') + oneLine(description) + oneLine(source)
           + QStringLiteral("\r\n");
}

QString Logger::debugLine(const QDateTime& when, const QString& message, const QString& second)
{
    return DateTexts::generalDate(when) + oneLine(message) + oneLine(second) + QStringLiteral("\r\n");
}

void Logger::logError(int number, const QString& description, const QString& source) const
{
    try {
        append(QStringLiteral("error"), errorLine(clock_(), number, description, source));
    } catch (...) {
    }
}

void Logger::logDebug(const QString& message, const QString& second) const
{
    try {
        append(QStringLiteral("debug"), debugLine(clock_(), message, second));
    } catch (...) {
    }
}

void Logger::append(const QString& baseName, const QString& line) const
{
    QDir dir(logFolder());
    if (!dir.exists() && !QDir().mkpath(logFolder()))
        return;

    // File names are compared without case: whichever spelling is on disk is
    // the current log.
    const QString canonical = baseName == QLatin1String("error") ? QStringLiteral("Error.log")
                                                                 : QStringLiteral("Debug.log");
    QString current = dir.filePath(canonical);
    const QStringList present = dir.entryList(QDir::Files);
    for (const QString& name : present) {
        if (name.compare(canonical, Qt::CaseInsensitive) == 0) {
            current = dir.filePath(name);
            break;
        }
    }

    const QFileInfo info(current);
    if (info.exists() && info.size() > RotationLimit) {
        const QString rotated = dir.filePath(baseName + DateTexts::fileTimestamp(clock_())
                                             + QStringLiteral(".log"));
        // A second rotation within the same second finds its target taken: the
        // rename fails and the line goes into the oversized file.
        if (!QFile::exists(rotated) && QFile::rename(current, rotated))
            current = dir.filePath(canonical);
    }

    QFile file(current);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line.toUtf8());
    file.close();
}

}  // namespace station
