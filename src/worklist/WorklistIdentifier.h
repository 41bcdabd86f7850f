#pragma once

#include "dicom_toolkit/ToolkitDataset.h"
#include "worklist/WorklistSettings.h"

#include <QDate>

namespace station {

// The C-FIND identifier of the worklist query: today's scheduled steps for
// this station (its AE title, station name and modality), with every
// attribute the station may show or keep as a return key.
class WorklistIdentifier {
public:
    static ToolkitDataset build(const WorklistSettings& settings, const QDate& today);
};

}  // namespace station
