/*
 * Turns the browser's box texts into LIKE patterns and its period entry into a half-open date
 * range; periodTo is derived from periodFrom, so the two agree on when no range applies.
 */
#include "database/BrowserQuery.h"

namespace station {

namespace {
QString withTrailingWildcard(QString pattern)
{
    // "*" becomes "%", and a "%" is appended unless the pattern already ends in one: "Sm*th" gives
    // "Sm%th%", "Sm" gives "Sm%", and "Sm*" stays "Sm%".
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    if (!pattern.endsWith(QLatin1Char('%')))
        pattern += QLatin1Char('%');
    return pattern;
}
}  // namespace

QString BrowserQuery::namePattern() const
{
    // An empty name box becomes "%", which matches every name.
    return withTrailingWildcard(nameText.isEmpty() ? QStringLiteral("*") : nameText);
}

QString BrowserQuery::idPattern() const
{
    return idText.isEmpty() ? QString() : withTrailingWildcard(idText);
}

QDate BrowserQuery::periodFrom(const QDate& today) const
{
    if (mode != Mode::Studies)
        return {};
    switch (period) {
    case Today:
        return today;
    case Yesterday:
        return today.addDays(-1);
    case LastSevenDays:
        return today.addDays(-7);
    case LastThirtyDays:
        return today.addDays(-30);
    default:
        return {};
    }
}

QDate BrowserQuery::periodTo(const QDate& today) const
{
    // Patient mode, AnyDate or an unknown entry has no start, and so no end either.
    if (!periodFrom(today).isValid())
        return {};
    // Yesterday ends at today's midnight, and every other period runs through today: for 10 March
    // and the last seven days, the range is from 3 March up to 11 March.
    return period == Yesterday ? today : today.addDays(1);
}

}  // namespace station
