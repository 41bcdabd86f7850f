#include "database/DatabaseValues.h"

#include "core/DateTexts.h"

#include <QStringList>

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

// The stored forms are read by position: lists of thousands of rows would
// otherwise spend most of their time in format parsing.
namespace {
int digits(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

QDate isoDate(const QString& t)
{
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return {};
    const int y = digits(t, 0, 4), m = digits(t, 5, 2), d = digits(t, 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

QTime isoTime(const QString& t, qsizetype from)
{
    if (t.size() != from + 8 || t[from + 2] != QLatin1Char(':') || t[from + 5] != QLatin1Char(':'))
        return {};
    const int h = digits(t, from, 2), m = digits(t, from + 3, 2), s = digits(t, from + 6, 2);
    return h < 0 || m < 0 || s < 0 ? QTime() : QTime(h, m, s);
}
}  // namespace

QDate DatabaseValues::toDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QString t = value.toString();
    return t.size() == 10 ? isoDate(t) : QDate();
}

QDateTime DatabaseValues::toDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QString t = value.toString();
    if (t.size() != 19 || t[10] != QLatin1Char(' '))
        return {};
    const QDate date = isoDate(t);
    const QTime time = isoTime(t, 11);
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

QTime DatabaseValues::toTime(const QVariant& value)
{
    return value.isNull() ? QTime() : isoTime(value.toString(), 0);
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

namespace {
bool isWildcard(QChar c)
{
    return c == QLatin1Char('%') || c == QLatin1Char('_');
}

// [low, high) around every text that starts with the pattern's literal
// prefix: the smallest text above all of them is the prefix with its last
// code point raised by one (UTF-8 order is code point order). No bounds when
// the pattern starts with a wildcard.
void bound(DatabaseValues::LikePattern& result, const QString& prefixSource)
{
    qsizetype literal = 0;
    while (literal < prefixSource.size() && !isWildcard(prefixSource[literal]))
        ++literal;
    if (literal == 0)
        return;
    QList<uint> points = prefixSource.left(literal).toUcs4();
    result.low = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
    while (!points.isEmpty() && points.last() >= 0x10FFFF)
        points.removeLast();
    if (points.isEmpty()) {
        result.low.clear();
        return;
    }
    ++points.last();
    if (points.last() >= 0xD800 && points.last() <= 0xDFFF)
        points.last() = 0xE000;
    result.high = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}
}  // namespace

DatabaseValues::LikePattern DatabaseValues::nocaseLikePattern(const QString& pattern)
{
    LikePattern result;
    result.pattern = pattern.isNull() ? QStringLiteral("") : pattern;
    // NOCASE compares ASCII letters as lower case: bounds of the lowered
    // prefix hold every spelling of it (a bound raised into the upper-case
    // letters only widens the range).
    QString lowered = result.pattern;
    for (QChar& c : lowered) {
        if (c.unicode() < 128)
            c = c.toLower();
    }
    bound(result, lowered);
    return result;
}

QString DatabaseValues::trigramQuery(const QString& likePattern)
{
    QStringList phrases;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= likePattern.size(); ++i) {
        if (i < likePattern.size() && !isWildcard(likePattern[i]))
            continue;
        const QString run = likePattern.mid(start, i - start);
        if (run.toUcs4().size() >= 3)
            phrases << QLatin1Char('"') + QString(run).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        start = i + 1;
    }
    return phrases.join(QStringLiteral(" AND "));
}

DatabaseValues::LikePattern DatabaseValues::likePattern(const QString& pattern)
{
    LikePattern result;
    result.pattern = fold(pattern.isNull() ? QStringLiteral("") : pattern);
    bound(result, result.pattern);
    return result;
}

}  // namespace station
