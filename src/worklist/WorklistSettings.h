#pragma once

#include "core/Settings.h"

#include <QString>

namespace station {

// The "Worklist" section as the worklist window uses it.
struct WorklistSettings {
    QString localAet;   // calling AE title, also sent as Scheduled Station AE Title
    QString remoteAet;
    QString remoteIp;
    QString remotePort;
    QString station;    // sent as Scheduled Station Name
    QString modality;   // sent as the scheduled step's Modality
    bool writeLog = false;       // "Debug" = 1: the DICOM log also goes to "DICOMWorklist.log"
    bool importLocal = false;    // "ImportLocalGDT" = 1: list the local appointments
    bool showLogTab = false;     // "Scanner"/"Debug" non-zero

    static WorklistSettings from(const Settings& s)
    {
        return {s.WorklistLocalAET, s.WorklistRemoteAET, s.WorklistRemoteIP,  s.WorklistRemotePort,
                s.WorklistStation,  s.WorklistModality,  s.WorklistDebug == 1, s.ImportLocalGDT == 1,
                s.Debug != 0};
    }

    // The node is asked only when all three are given.
    bool nodeConfigured() const { return !remoteIp.isEmpty() && !remoteAet.isEmpty() && !remotePort.isEmpty(); }
};

}  // namespace station
