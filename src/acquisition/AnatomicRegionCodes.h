#pragma once

#include <QString>

namespace station {

// The coded anatomic region (SNOMED CT) that digital X-ray images carry next
// to their Body Part Examined text.
class AnatomicRegionCodes {
public:
    struct Code {
        QString value;    // "" when the body part is not known
        QString meaning;
    };
    // Looks the body part up by the words it contains ("CHEST PA" is the chest).
    static Code forBodypart(const QString& bodypart);
};

}  // namespace station
