/*
 * Parses a DICOM person name and reduces it to family, given and middle names taken from the first
 * "="-separated group that holds any letters.
 */
#include "dicom_toolkit/PersonName.h"

#include <QStringList>

namespace station {

PersonName PersonName::parse(const QString& value)
{
    QString group;
    for (const QString& g : value.split(QLatin1Char('='))) {
        QString letters = g;
        // remove() changes letters, not g. A group of only carets and blanks, such as "^^", counts
        // as empty, so "^=Doe^John" gives Doe and John.
        if (!letters.remove(QLatin1Char('^')).trimmed().isEmpty()) {
            group = g;
            break;
        }
    }
    // When no group has a name, group stays empty and all three fields come back empty.
    const QStringList parts = group.split(QLatin1Char('^'));
    return PersonName{parts.value(0).trimmed(), parts.value(1).trimmed(), parts.value(2).trimmed()};
}

}  // namespace station
