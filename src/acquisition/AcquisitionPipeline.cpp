/*
 * Every inbox file is first decoded in a separate process by DecodeCheck, and only files that pass
 * go on: pictures to ImageCreation::ImportImage, DICOM files to the importDicom callback. A
 * refused file is logged as an explanatory error, and the call returns the same empty string or
 * false that a failed import returns.
 */
#include "acquisition/AcquisitionPipeline.h"

#include "core/StationError.h"

namespace station {

// A new DecodeCheck is built on each call, for the program beside the executable, and the
// settings' MaxPixels limit is passed through to it.
bool AcquisitionPipeline::decodes(const QString& path, const QString& name, DecodeCheck::Kind kind) const
{
    const DecodeCheck check(DecodeCheck::programIn(ctx_.AppFolder));
    const QString refusal = check.check(path, kind, ctx_.settings.MaxPixels);
    if (refusal.isEmpty())
        return true;
    ctx_.logger.logError(StationError::Explanatory, name + QStringLiteral(" refused: ") + refusal,
                         QStringLiteral("Mainform Timer1_Timer"));
    return false;
}

QString AcquisitionPipeline::ImportImage(const QString& path, const QString& name)
{
    if (!decodes(path, name, DecodeCheck::Kind::Picture))
        return {};
    return creation_.ImportImage(path, name);
}

bool AcquisitionPipeline::ImportDicom(const QString& path, const QString& name)
{
    if (!decodes(path, name, DecodeCheck::Kind::Dicom))
        return false;
    // When no file import has been set, a DICOM file that passed the check is still refused, with
    // its own log line.
    if (importDicom)
        return importDicom(path, name);
    // Without a file import the file waits in scans/failed, where the user finds it.
    ctx_.logger.logError(StationError::Explanatory,
                         QStringLiteral("DICOM file kept in scans/failed, it was not imported: ") + name,
                         QStringLiteral("Mainform ImportDicom"));
    return false;
}

}  // namespace station
