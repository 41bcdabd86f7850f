#pragma once

#include "acquisition/ExternalAcquisition.h"
#include "acquisition/ScannerSource.h"
#include "core/Settings.h"
#include "core/StationFolders.h"

namespace station {

// The X-ray command once a patient is loaded: starts the configured
// acquisition program ("IsArray") or scans, with the station's values or
// through the scanner's own options ("ScanUI"). Whatever it starts writes a
// new file into the inbox, where the watcher turns it into an image.
class XRayAcquisition {
public:
    enum class Started { Nothing, ExternalProgram, Scan, ScanWithDeviceOptions };

    XRayAcquisition(const Settings& settings, const StationFolders& folders, const Logger& logger, ScannerSource& scanner)
        : settings_(settings), folders_(folders), program_(logger, folders.appFolder()), scanner_(scanner)
    {
    }

    // Nothing while a scan is still under way: a second press must not
    // start a second one.
    Started acquire();
    // The scan's values from "DPI" and "ColorType", the whole scan area.
    static ScanRequest scanRequest(const Settings& settings);

    const ExternalAcquisition& externalProgram() const { return program_; }

private:
    const Settings& settings_;
    const StationFolders& folders_;
    ExternalAcquisition program_;
    ScannerSource& scanner_;
};

}  // namespace station
