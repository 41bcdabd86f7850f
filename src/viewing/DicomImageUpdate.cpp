/*
 * Prepares an image for saving, enhancement or sending in three guarded steps that share one local
 * image copy: patient and study fields, then the user's tags, then comment and view state from the
 * viewer. Only a failing first step ends the call; a failing tag row or view step does not stop
 * the ones after it.
 */
#include "viewing/DicomImageUpdate.h"

#include "core/DateTexts.h"
#include "core/ErrorGuard.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/DicomText.h"

namespace station {

DicomImageUpdate::DicomImageUpdate(StationContext& context, PatientRecords& patients, const CurrentStudy& study,
                                   const DicomTagList& tags)
    : ctx_(context), patients_(patients), study_(study), tags_(tags)
{
}

bool DicomImageUpdate::belongsToCurrentStudy(const ToolkitImage& image) const
{
    // With a study UID, images are matched by study; without one (between studies), they are
    // matched by patient ID. Example: an empty UID and patient "P1" accept any image whose patient
    // ID is "P1".
    if (!study_.StudyInstanceUID.isEmpty())
        return image.studyUid() == study_.StudyInstanceUID;
    return image.patientId() == study_.Patient.PatientID;
}

void DicomImageUpdate::UpdateDicomImages(std::optional<ToolkitImage> given)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("Mainform UpdateDicomImages"));
    ToolkitImage image;
    bool ours = false;
    const bool patientWritten = guard.step([&] {
        patients_.ReadPatientPanel();
        if (given)
            image = *given;
        else if (currentImage)
            image = currentImage();
        ours = belongsToCurrentStudy(image);
        // An image of another study keeps its own patient data, and ours stays false, so the tag
        // loop below skips every row.
        if (!ours)
            return;
        const PatientRecord& p = study_.Patient;
        image.setAttribute(0x0010, 0x0020, p.PatientID);
        image.setPatientName(p.LastName, p.FirstName);
        // The panel holds dates in the regional short form; the attribute
        // needs the DICOM form or the image fails validation at the archive.
        image.setAttribute(0x0010, 0x0030, DicomText::date(p.BirthDate));
        // Sex is reduced to its first letter in upper case, e.g. " female" becomes "F".
        image.setAttribute(0x0010, 0x0040, p.Sex.trimmed().left(1).toUpper());
        image.setAttribute(0x0008, 0x1030, p.StudyDescription.left(64));
        image.setAttribute(0x0008, 0x103E, p.StudyDescription.left(64));
        image.setAttribute(0x0008, 0x0050, p.AccessionNumber.left(16));
        image.setAttribute(tag::BodyPartExamined, DicomText::codeString(p.BodyPart));
    });
    if (!patientWritten)
        return;

    for (const DicomTagList::Row& row : tags_.rows()) {
        if (!ours || row.value.isEmpty())
            continue;
        guard.step([&] {
            quint16 group = 0, element = 0;
            // A malformed key throws inside the step, so only that row is skipped and the next is
            // still tried.
            if (!DicomTagList::parseKey(row.key, &group, &element))
                throw StationError(StationError::InvalidCall, QStringLiteral("Invalid tag key: ") + row.key);
            image.setAttribute(group, element, row.value);
        });
    }

    guard.step([&] {
        const Screen shown = screen ? screen() : Screen();
        // Comment and view state are written only when the image is the viewer's first image,
        // matched by instance UID.
        if (!shown.holdsImage || shown.firstImage.instanceUid() != image.instanceUid())
            return;
        image.setAttribute(0x0020, 0x4000, shown.comment.trimmed());
        // The view state goes through the display so that a rescaled image
        // stores its window in the rescaled values the attributes mean.
        if (!shown.firstImage.isSameImage(image)) {
            const ToolkitDisplay& from = shown.firstImage.display();
            ToolkitDisplay& to = image.display();
            to.windowWidth = from.windowWidth;
            to.windowLevel = from.windowLevel;
            to.edgeStrength = from.edgeStrength;
            to.edgeLength = from.edgeLength;
            to.rotation = from.rotation;
            to.flip = from.flip;
        }
        image.storeDisplayState();
    });
}

}  // namespace station
