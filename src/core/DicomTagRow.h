#pragma once

#include <QString>

namespace station {

// One of the user's own DICOM attributes: its key (group "|" element,
// hexadecimal as typed), its description and the value written into images.
struct DicomTagRow {
    QString key;
    QString description;
    QString value;
    bool operator==(const DicomTagRow&) const = default;
};

}  // namespace station
