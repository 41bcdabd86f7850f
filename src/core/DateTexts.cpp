#include "core/DateTexts.h"

#include <QLocale>

namespace station {

namespace {
// Regional formats; the patterns are fixed four-digit-year variants of the
// system locale so that a date typed and a date shown always round-trip.
QString shortPattern()
{
    QString pattern = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}
}  // namespace

QString DateTexts::shortDate(const QDate& date)
{
    return date.toString(shortPattern());
}

QString DateTexts::longTime(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString DateTexts::generalDate(const QDateTime& when)
{
    const QString date = shortDate(when.date());
    if (when.time() == QTime(0, 0, 0))
        return date;
    return date + QLatin1Char(' ') + longTime(when.time());
}

QString DateTexts::fileTimestamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QDate DateTexts::parseShortDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, shortPattern());
    if (!date.isValid())
        date = QDate::fromString(trimmed, Qt::ISODate);
    return date;
}

}  // namespace station
