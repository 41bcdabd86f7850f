#pragma once

#include <QString>

namespace station {

// Whose image a DICOM file from outside is (received by the storage service,
// opened by the user): it joins the current patient's strip and study only
// when it carries the current patient's ID. Any other image is registered
// under the patient it names, created from the file as the file import
// does, and stays out of the strip: filed under whoever is current, another
// patient's image would show up in this patient's study.
class ReceivedImageOwner {
public:
    // Patient IDs compare as the database keys them: trimmed, without regard
    // to case. An image without ID belongs to a current patient without ID only.
    static bool belongsToCurrentPatient(const QString& imagePatientId, const QString& currentPatientId);
};

}  // namespace station
