#pragma once

#include <QDate>
#include <QString>

namespace station {

// A search of the database browser as the user set it up: what the two
// search boxes hold, the mode and the examination period. The user's "*" is
// the database's "%"; a name or ID typed without a wildcard finds the values
// that begin with it.
struct BrowserQuery {
    enum class Mode { Patients, Studies };
    // The entries of the period box.
    enum Period { AnyDate = 0, Today = 1, Yesterday = 2, LastSevenDays = 3, LastThirtyDays = 4 };

    Mode mode = Mode::Studies;
    QString nameText;  // txtSearch(0); an empty box searches "*"
    QString idText;    // txtSearch(1); may be empty
    int period = AnyDate;

    QString namePattern() const;
    // Empty when the ID box is.
    QString idPattern() const;
    // The study dates of the period on a given day, from the first date's
    // midnight up to (without) the second's; invalid dates for no restriction
    // and in the patient search, which ignores the period.
    QDate periodFrom(const QDate& today) const;
    QDate periodTo(const QDate& today) const;

    // The mode as the setting "Query"/"SearchByPatient" stores it (1 patients).
    static Mode modeFromSetting(int searchByPatient) { return searchByPatient == 1 ? Mode::Patients : Mode::Studies; }
};

}  // namespace station
