#include "acquisition/AcquisitionPipeline.h"

#include "core/StationError.h"
#include "core/StationFolders.h"

#include <QFile>

namespace station {

void AcquisitionPipeline::ImportDicom(const QString& path, const QString& name)
{
    if (importDicom) {
        importDicom(path, name);
        return;
    }
    // Without a file import the watcher would delete a received image: keep
    // a copy where the user finds it.
    const QString kept = StationFolders::freeName(ctx_.folders.scanFailedFolder(), name);
    if (QFile::copy(path, kept))
        ctx_.logger.logError(StationError::Explanatory,
                             QStringLiteral("DICOM file kept in scans/failed, it was not imported: ") + name,
                             QStringLiteral("Mainform ImportDicom"));
    else
        ctx_.logger.logError(StationError::PathFileAccessError,
                             QStringLiteral("Path/File access error: ") + name, QStringLiteral("Mainform ImportDicom"));
}

}  // namespace station
