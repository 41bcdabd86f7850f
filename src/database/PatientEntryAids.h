#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace station {

// The typing aids of the patient dialog. With "CPR" on, an ID typed as six
// digits of day, month and two-digit year gets a dash before its next digit,
// and those six digits give the birth date. Birth dates are shown in the
// station's short date format whatever form they were typed in.
class PatientEntryAids {
public:
    // The dash is due: a digit typed after exactly six characters without one.
    static bool cprDashDue(const QString& idText, QChar typed);
    // The birth date the first six characters name ("ddmmyy"): years below 10
    // are 2000 and later, the others 1900 and later ("09" 2009, "10" 1910).
    // Invalid when they name no date.
    static QDate cprBirthDate(const QString& idText);
    // A text that reads as a date in the short date format; "" otherwise.
    static QString normalisedBirthDate(const QString& text);
    // Reads the short date format, ISO and DICOM dates, and day-first dates
    // with dots, slashes or dashes.
    static QDate readDate(const QString& text);
};

}  // namespace station
