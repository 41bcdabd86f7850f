#pragma once

#include <QString>
#include <QStringList>

namespace station {

// The body parts offered for acquisition: lines of LUT/Bodyparts.ini whose
// preset folder LUT/<line> exists, in file order.
class BodypartCatalog {
public:
    static QStringList read(const QString& appFolder);
    // The index both body-part lists select at start-up: the stored one when
    // it is in range, else the first entry; -1 for empty lists.
    static int initialSelection(int storedIndex, int count);
};

}  // namespace station
