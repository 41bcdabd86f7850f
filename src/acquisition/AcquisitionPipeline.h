#pragma once

#include "acquisition/DecodeCheck.h"
#include "acquisition/ImageCreation.h"
#include "acquisition/InboxImporter.h"
#include "core/StationContext.h"

#include <functional>

namespace station {

// What the scan-folder watcher hands its files to: pictures become images of
// the current study; DICOM files go to the file import. Each file is first
// decoded once in a process of its own (DecodeCheck), bounded in time and
// size, so that no file can stop the station.
class AcquisitionPipeline : public InboxImporter {
public:
    AcquisitionPipeline(StationContext& context, ImageCreation& creation) : ctx_(context), creation_(creation) {}

    // The file import of DICOM files, and the free-space check of the window.
    std::function<bool(const QString& path, const QString& name)> importDicom;
    std::function<void()> checkFreeSpace;

    QString ImportImage(const QString& path, const QString& name) override;
    bool ImportDicom(const QString& path, const QString& name) override;
    void CheckFreeSpace() override
    {
        if (checkFreeSpace)
            checkFreeSpace();
    }

private:
    // False (with a log line) when the file cannot be decoded safely.
    bool decodes(const QString& path, const QString& name, DecodeCheck::Kind kind) const;

    StationContext& ctx_;
    ImageCreation& creation_;
};

}  // namespace station
