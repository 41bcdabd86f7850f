#pragma once

#include "core/Logger.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QString>

namespace station {

// Saving the image shown in the viewer as a DICOM file the user names.
class DicomExport {
public:
    static constexpr const char* Source = "MainForm ExportDicom";

    explicit DicomExport(const Logger& logger) : logger_(logger) {}

    // The name the save dialog offers: the image's instance UID + ".dcm"
    // ("image.dcm" for an image whose UID is not fit for a file name).
    static QString defaultFileName(const ToolkitImage& image);
    // The file to write for the name the user chose: ".dcm" is appended
    // unless the name ends with it in any case.
    static QString targetPath(const QString& chosenName);

    // Writes the image as shown (window, rotation and flip stored in it) as
    // DICOM part 10 in its own transfer syntax. False after a failure, which
    // is logged under Source.
    bool write(const ToolkitImage& image, const QString& path) const;

private:
    const Logger& logger_;
};

}  // namespace station
