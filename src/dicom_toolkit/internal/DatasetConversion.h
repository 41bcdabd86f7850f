#pragma once

#include "dicom_toolkit/ToolkitDataset.h"
#include "dicom_toolkit/internal/Dcmtk.h"

#include <memory>

namespace station::toolkit {

// A data set of the network services into DCMTK's form, its texts encoded
// in ISO_IR 100 when they fit Latin-1 and in ISO_IR 192 otherwise, and the
// set named in Specific Character Set (see ToolkitQuery). Throws
// StationError for a value its VR cannot hold.
std::unique_ptr<DcmDataset> toDcmtk(const ToolkitDataset& dataset);

// A received data set in the station's form, its texts decoded by its
// Specific Character Set. Converts the DCMTK data set to UTF-8 on the way.
ToolkitDataset fromDcmtk(DcmDataset& dataset);

}  // namespace station::toolkit
