#pragma once

#include <QString>

namespace station {

// Texts from a worklist node, a query partner or the practice system become
// patient data and then attributes of the station's images. They lose their
// control characters and are cut to the longest value their DICOM attribute
// holds, so that a faulty sender cannot make those images invalid.
class IncomingText {
public:
    static constexpr int NamePart = 64;     // a part of a person's name (PN)
    static constexpr int LongString = 64;   // LO: patient ID, study description
    static constexpr int ShortString = 16;  // SH and CS: accession number, sex, body part

    static QString bounded(const QString& text, int maxLength);
};

}  // namespace station
