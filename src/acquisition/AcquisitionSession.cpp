/*
 * Builds the session's parts in member declaration order, so each one receives references only to
 * members that are already constructed. It then routes the pipeline's DICOM files to fileImport.
 */
#include "acquisition/AcquisitionSession.h"

namespace station {

AcquisitionSession::AcquisitionSession(StationContext& ctx)
    : context(ctx),
      database(ctx.folders.patientDatabase()),
      patients(ctx, database, panel, study),
      images(ctx, database, patients, study, window),
      creation(ctx, study, panel, images),
      fileImport(ctx, images, patients, panel),
      pipeline(ctx, creation),
      watcher(ctx, pipeline)
{
    // The lambda captures this, so a copied session's pipeline would still call the original
    // session's fileImport.
    pipeline.importDicom = [this](const QString& path, const QString& name) { return fileImport.ImportDicom(path, name); };
}

}  // namespace station
