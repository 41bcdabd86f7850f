/*
 * Turns the X-ray command into one acquisition. The busy check comes first, so even the external
 * program is refused while a scan runs. IsArray starts the configured program. Otherwise the
 * scanner scans, either with the station's values or through its own options when ScanUI is set.
 */
#include "acquisition/XRayAcquisition.h"

namespace station {

ScanRequest XRayAcquisition::scanRequest(const Settings& settings)
{
    ScanRequest request;
    request.resolution = settings.DPI;
    // ScanRequest::pixelTypeFor maps ColorType to a pixel type. The other fields of the request
    // keep their defaults.
    request.pixelType = ScanRequest::pixelTypeFor(settings.ColorType);
    return request;
}

XRayAcquisition::Started XRayAcquisition::acquire()
{
    if (scanner_.busy())
        return Started::Nothing;
    if (settings_.IsArray) {
        // Each route names its target file by its own rule inside the scan folder.
        const QString target = ExternalAcquisition::targetPath(folders_.scanFolder());
        return program_.start(ExternalAcquisition::commandLine(settings_.ScanPath, target)) ? Started::ExternalProgram
                                                                                             : Started::Nothing;
    }
    const QString target = ScannerSource::targetPath(folders_.scanFolder());
    if (!settings_.ScanUI)
        return scanner_.scan(scanRequest(settings_), target) ? Started::Scan : Started::Nothing;
    return scanner_.scanWithDeviceOptions(target) ? Started::ScanWithDeviceOptions : Started::Nothing;
}

}  // namespace station
