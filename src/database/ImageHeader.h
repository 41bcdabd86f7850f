#pragma once

#include <QString>

namespace station {

// What loading a stored image for display takes from the image itself.
struct ImageHeader {
    QString PatientID;
    QString AccessionNumber;    // (0008,0050)
    QString BodyPartExamined;   // (0018,0015)
    QString StudyDescription;
    QString StudyInstanceUID;
    QString SeriesInstanceUID;
    QString StudyDate;          // (0008,0020)
    QString StudyTime;          // (0008,0030)
    QString ImageComments;      // (0020,4000); empty when absent
    bool HasDetectorRange = false;  // (0019,0025) present
    QString RelativeXRayExposure;   // (0018,1405); empty when absent
};

}  // namespace station
