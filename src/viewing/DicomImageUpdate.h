#pragma once

#include "core/StationContext.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "database/CurrentStudy.h"
#include "database/PatientRecords.h"
#include "viewing/DicomTagList.h"

#include <QString>
#include <functional>
#include <optional>

namespace station {

// UpdateDicomImages: writes the current patient and study, the user's own
// tags and, for the image on screen, the comment and view state into an image
// before it is saved, enhanced or sent.
class DicomImageUpdate {
public:
    // What the main viewer shows at the moment of the update.
    struct Screen {
        bool holdsImage = false;
        ToolkitImage firstImage;  // the viewer's first image, whose display state counts
        QString comment;          // the comment box under the viewer
    };

    DicomImageUpdate(StationContext& context, PatientRecords& patients, const CurrentStudy& study,
                     const DicomTagList& tags);

    // The image the viewer's commands act on, taken when none is given.
    std::function<ToolkitImage()> currentImage;
    std::function<Screen()> screen;

    // Patient data failing ends the update (logged under "Mainform
    // UpdateDicomImages"); tags and view state are best effort. Patient data
    // and tags go only into an image of the current study: a received image
    // of another patient or study keeps its own.
    void UpdateDicomImages(std::optional<ToolkitImage> image = std::nullopt);
    // The image was made in the current study; between two studies, an image
    // of the current patient (the study just ended).
    bool belongsToCurrentStudy(const ToolkitImage& image) const;

private:
    StationContext& ctx_;
    PatientRecords& patients_;
    const CurrentStudy& study_;
    const DicomTagList& tags_;
};

}  // namespace station
