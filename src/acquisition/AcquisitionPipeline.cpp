#include "acquisition/AcquisitionPipeline.h"

#include "core/StationError.h"

namespace station {

bool AcquisitionPipeline::ImportDicom(const QString& path, const QString& name)
{
    if (importDicom)
        return importDicom(path, name);
    // Without a file import the file waits in scans/failed, where the user finds it.
    ctx_.logger.logError(StationError::Explanatory,
                         QStringLiteral("DICOM file kept in scans/failed, it was not imported: ") + name,
                         QStringLiteral("Mainform ImportDicom"));
    return false;
}

}  // namespace station
