/*
 * Typing aids for the patient dialog. cprDashDue decides when a dash is inserted into a six-digit
 * ID. cprBirthDate reads day, month and two-digit year from the ID's first six characters.
 * readDate tries several date forms, and normalisedBirthDate uses it to return a typed date in the
 * short format.
 */
#include "database/PatientEntryAids.h"

#include "core/DateTexts.h"
#include "database/DatabaseValues.h"

namespace station {

bool PatientEntryAids::cprDashDue(const QString& idText, QChar typed)
{
    // The ASCII check keeps out digits from other scripts that isDigit accepts. For example,
    // "010203" with '4' typed is due, while "01020" is not.
    return typed.isDigit() && typed.unicode() < 128 && !idText.contains(QLatin1Char('-')) && idText.size() == 6;
}

QDate PatientEntryAids::cprBirthDate(const QString& idText)
{
    bool okDay = false, okMonth = false, okYear = false;
    const int day = idText.mid(0, 2).toInt(&okDay);
    const int month = idText.mid(2, 2).toInt(&okMonth);
    const int year = idText.mid(4, 2).toInt(&okYear);
    // Text of five characters can still parse, e.g. "01025", so the length check is needed. A day
    // or month out of range, as in "320190", gives an invalid QDate.
    if (idText.size() < 6 || !okDay || !okMonth || !okYear)
        return {};
    return QDate(year < 10 ? 2000 + year : 1900 + year, month, day);
}

QDate PatientEntryAids::readDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate date = DatabaseValues::parseDate(t);
    // The day-first forms are tried one at a time only while no earlier form has produced a valid
    // date.
    for (const char* form : {"d.M.yyyy", "d/M/yyyy", "d-M-yyyy"}) {
        if (date.isValid())
            break;
        date = QDate::fromString(t, QLatin1String(form));
    }
    return date;
}

QString PatientEntryAids::normalisedBirthDate(const QString& text)
{
    const QDate date = readDate(text);
    return date.isValid() ? DateTexts::shortDate(date) : QString();
}

}  // namespace station
