#pragma once

#include "core/StationContext.h"
#include "database/ImageRecords.h"
#include "database/PatientPanel.h"
#include "database/PatientRecords.h"
#include "database/PatientWindowHooks.h"

#include <QString>
#include <functional>

namespace station {

// A DICOM file from the inbox (a received image, a crop, a scale copy) joins
// the strip and the database under the current patient, its own attributes
// unchanged. An image of another patient (the storage service takes what any
// node sends) is shown in the strip all the same, but registered under the
// patient it names, as the file import registers it, never under the current
// patient.
class DicomFileImport {
public:
    struct Hooks {
        std::function<PendingMove()> saveCurrentImage;
        std::function<void(const QString& storedPath)> addThumbnail;
        std::function<void()> processEvents;
    };

    DicomFileImport(StationContext& context, ImageRecords& records, PatientRecords& patients,
                    const PatientPanel& currentPatient)
        : ctx_(context), records_(records), patients_(patients), currentPatient_(currentPatient)
    {
    }

    Hooks hooks;

    // The file is read first and stored as ImageStore + its SOP Instance UID
    // + ".dcm" (a copy with a new UID when that UID is stored already) and
    // registered; false when it was not (unreadable, an invalid UID, a failed
    // write or row: nothing of it is then left in the store), so that the
    // caller keeps it. Failing steps are logged under "MainForm ImportDicom";
    // once the file and its row are written the next step runs after a failure.
    bool ImportDicom(const QString& path, const QString& name);

private:
    StationContext& ctx_;
    ImageRecords& records_;
    PatientRecords& patients_;
    const PatientPanel& currentPatient_;
};

}  // namespace station
