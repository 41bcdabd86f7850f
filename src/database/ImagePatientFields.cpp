/*
 * Copies the patient fields and the display fields out of a DICOM image into the station's record
 * types, reading each attribute through the toolkit image.
 */
#include "database/ImagePatientFields.h"

#include "dicom_toolkit/ToolkitImage.h"

namespace station {

PatientRecord ImagePatientFields::patientRecord(const ToolkitImage& image)
{
    PatientRecord r;
    r.PatientID = image.patientId();
    // DICOM person names separate their components with "^". value() gives an empty text past the
    // end, so "A" yields last name "A" and an empty first name, and any components after the
    // second are dropped.
    const QStringList name = image.patientName().split(QLatin1Char('^'));
    r.LastName = name.value(0);
    r.FirstName = name.value(1);
    r.BirthDate = image.patientBirthDate();
    const QString sex = image.patientSex();
    // Only the first character is kept, so "M" and "MALE" both store "M"; a missing sex becomes a
    // single blank.
    r.Sex = sex.isEmpty() ? QStringLiteral(" ") : sex.left(1);
    r.AccessionNumber = image.accessionNumber();
    // The body part is taken only when the attribute exists; otherwise the field stays empty.
    if (image.hasAttribute(0x0018, 0x0015))
        r.BodyPart = image.attribute(0x0018, 0x0015);
    return r;
}

ImageHeader ImagePatientFields::header(const ToolkitImage& image)
{
    ImageHeader h;
    h.PatientID = image.patientId();
    h.AccessionNumber = image.accessionNumber();
    h.BodyPartExamined = image.attribute(0x0018, 0x0015);
    h.StudyDescription = image.studyDescription();
    h.StudyInstanceUID = image.studyUid();
    h.SeriesInstanceUID = image.seriesUid();
    h.StudyDate = image.attribute(0x0008, 0x0020);
    h.StudyTime = image.attribute(0x0008, 0x0030);
    h.ImageComments = image.attribute(0x0020, 0x4000);
    h.HasDetectorRange = image.hasAttribute(0x0019, 0x0025);
    h.RelativeXRayExposure = image.attribute(0x0018, 0x1405);
    return h;
}

}  // namespace station
