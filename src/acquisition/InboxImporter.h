#pragma once

#include <QString>

namespace station {

// What the scan-folder watcher hands finished inbox files to.
class InboxImporter {
public:
    virtual ~InboxImporter() = default;
    // Turns a picture into a DICOM image of the current study; the new SOP
    // instance UID, or "" when the conversion failed.
    virtual QString ImportImage(const QString& path, const QString& name) = 0;
    // Imports a DICOM file as it is; reports its own failures. False when it
    // was not imported (the file then waits in "scans/failed").
    virtual bool ImportDicom(const QString& path, const QString& name) = 0;
    // The free-space check of the main window.
    virtual void CheckFreeSpace() = 0;
};

}  // namespace station
