#include "database/DatabaseValues.h"

#include "core/DateTexts.h"

namespace station {

namespace {
const QString DateForm = QStringLiteral("yyyy-MM-dd");
const QString DateTimeForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString TimeForm = QStringLiteral("HH:mm:ss");
}  // namespace

QString DatabaseValues::fold(const QString& text)
{
    if (text.isNull())
        return text;
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QVariant DatabaseValues::text(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant DatabaseValues::date(const QDate& value)
{
    return value.isValid() ? QVariant(value.toString(DateForm)) : QVariant();
}

QVariant DatabaseValues::dateTime(const QDateTime& value)
{
    return value.isValid() ? QVariant(value.toString(DateTimeForm)) : QVariant();
}

QVariant DatabaseValues::time(const QTime& value)
{
    return value.isValid() ? QVariant(value.toString(TimeForm)) : QVariant();
}

QVariant DatabaseValues::midnight(const QDate& value)
{
    return dateTime(QDateTime(value, QTime(0, 0)));
}

QDate DatabaseValues::toDate(const QVariant& value)
{
    return value.isNull() ? QDate() : QDate::fromString(value.toString(), DateForm);
}

QDateTime DatabaseValues::toDateTime(const QVariant& value)
{
    return value.isNull() ? QDateTime() : QDateTime::fromString(value.toString(), DateTimeForm);
}

QTime DatabaseValues::toTime(const QVariant& value)
{
    return value.isNull() ? QTime() : QTime::fromString(value.toString(), TimeForm);
}

QDate DatabaseValues::parseDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    for (const char* form : {"yyyyMMdd", "yyyy-MM-dd", "yyyy.MM.dd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(form));
        if (d.isValid())
            return d;
    }
    return DateTexts::parseShortDate(t);
}

QTime DatabaseValues::parseTime(const QString& text)
{
    QString t = text.trimmed();
    // DICOM times may carry a fraction of a second; the database keeps seconds.
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        t.truncate(dot);
    if (t.isEmpty())
        return {};
    for (const char* form : {"HHmmss", "HH:mm:ss", "HHmm", "HH:mm", "HH"}) {
        const QTime time = QTime::fromString(t, QLatin1String(form));
        if (time.isValid())
            return time;
    }
    return {};
}

DatabaseValues::LikePattern DatabaseValues::likePattern(const QString& pattern)
{
    LikePattern result;
    result.pattern = fold(pattern.isNull() ? QStringLiteral("") : pattern);
    qsizetype literal = 0;
    while (literal < result.pattern.size() && result.pattern[literal] != QLatin1Char('%')
           && result.pattern[literal] != QLatin1Char('_'))
        ++literal;
    if (literal == 0)
        return result;
    // The smallest text above every text that starts with the prefix: the
    // prefix with its last code point raised by one (UTF-8 order is code
    // point order).
    QList<uint> points = result.pattern.left(literal).toUcs4();
    result.low = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
    while (!points.isEmpty() && points.last() >= 0x10FFFF)
        points.removeLast();
    if (points.isEmpty()) {
        result.low.clear();
        return result;
    }
    ++points.last();
    if (points.last() >= 0xD800 && points.last() <= 0xDFFF)
        points.last() = 0xE000;
    result.high = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
    return result;
}

}  // namespace station
