#pragma once

#include <QString>

namespace station {

// A person's name as DICOM writes it (PN): up to three component groups
// separated by "=" (alphabetic, ideographic, phonetic), each of up to five
// components separated by "^" (family name, given name, middle name, prefix,
// suffix). The station shows and stores the alphabetic group, or the first
// group that has a name when the alphabetic one is empty.
struct PersonName {
    QString familyName;
    QString givenName;
    QString middleName;

    static PersonName parse(const QString& value);
};

}  // namespace station
