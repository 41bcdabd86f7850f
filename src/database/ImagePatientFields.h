#pragma once

#include "database/ImageHeader.h"
#include "database/PatientRecord.h"

namespace station {

class ToolkitImage;

// What the patient operations read from a DICOM image.
class ImagePatientFields {
public:
    // The patient of an imported file: ID, name split at "^" (last name,
    // then first name), birth date as the file holds it, the first
    // character of the sex (a blank when empty), accession number and body
    // part; every other field empty.
    static PatientRecord patientRecord(const ToolkitImage& image);
    // The fields loading a stored image for display takes.
    static ImageHeader header(const ToolkitImage& image);
};

}  // namespace station
