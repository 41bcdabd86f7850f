#pragma once

#include "acquisition/AcquisitionPipeline.h"
#include "acquisition/DicomFileImport.h"
#include "acquisition/ImageCreation.h"
#include "acquisition/ScanFolderWatcher.h"
#include "core/StationContext.h"
#include "database/CurrentStudy.h"
#include "database/ImageRecords.h"
#include "database/PatientDatabase.h"
#include "database/PatientPanel.h"
#include "database/PatientRecords.h"
#include "database/PatientWindowHooks.h"

namespace station {

// The current patient, study and inbox of one running station, wired
// together: the main window owns one and fills in the window hooks.
class AcquisitionSession {
public:
    explicit AcquisitionSession(StationContext& context);

    StationContext& context;
    PatientDatabase database;
    PatientPanel panel;
    CurrentStudy study;
    PatientWindowHooks window;
    PatientRecords patients;
    ImageRecords images;
    ImageCreation creation;
    DicomFileImport fileImport;
    AcquisitionPipeline pipeline;
    ScanFolderWatcher watcher;
};

}  // namespace station
