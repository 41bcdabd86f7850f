#pragma once

#include "core/StationContext.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "core/PendingMove.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace station {

// Saving the displayed image back: it is written into "Export" first and
// replaces its file in the image store only after the viewer has let go of
// it (the shared move). An edited image is never lost: a saved copy whose
// move fails goes to "Export/kept", which the exit's emptying of "Export"
// leaves alone, and replaces its stored file at a later switch, at exit or
// in a later run; the error log says where it waits.
class SaveOnSwitch {
public:
    explicit SaveOnSwitch(StationContext& context) : ctx_(context) {}

    // The file just saved and the stored file it replaces.
    QString SavedImagePath;
    QString StoredImagePath;

    QString keptFolder() const;
    // Writes the image as folder + "/" + instance UID + ".dcm" and sets both
    // paths; returns the path written. Moves still outstanding are settled
    // first. Throws StationError when the file cannot be written.
    QString save(ToolkitImage& image, const QString& folder);
    // The pending move of the last save, handed to a caller that carries it
    // out itself; it is remembered and settled later if the caller could not.
    PendingMove handOver();
    // Carries out the pending move of the last save, if any.
    bool moveSavedOverStored();
    // The shared move; on failure the saved copy is kept (see above).
    bool move(const PendingMove& move);
    // Handed-over moves that did not happen, then the kept copies whose
    // stored file is there to be replaced. Returns the copies still kept.
    QStringList settle();
    // A stored file that is missing but waits in "Export" or "Export/kept"
    // is moved back. True when the stored file exists afterwards.
    bool recover(const QString& storedPath);

private:
    QString keep(const PendingMove& move);

    StationContext& ctx_;
    std::vector<PendingMove> handedOver_;
};

}  // namespace station
