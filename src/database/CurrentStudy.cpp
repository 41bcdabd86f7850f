/*
 * Opens and closes the study and series that the next images belong to, stamping them with local
 * DICOM date and time. startSeries resets the count, so nextImageNumber yields 1 first.
 */
#include "database/CurrentStudy.h"

#include "core/DateTexts.h"

namespace station {

void CurrentStudy::startStudy(const QString& studyUid, const QString& seriesUid, const QDateTime& now)
{
    StudyInstanceUID = studyUid;
    StudyDate = DateTexts::dicomDate(now.date());
    StudyTime = DateTexts::dicomTime(now.time());
    // The new study's first series shares its date and time.
    startSeries(seriesUid, now);
}

void CurrentStudy::startSeries(const QString& seriesUid, const QDateTime& now)
{
    SeriesInstanceUID = seriesUid;
    SeriesDate = DateTexts::dicomDate(now.date());
    SeriesTime = DateTexts::dicomTime(now.time());
    ImageNumber = 0;
}

void CurrentStudy::endStudy()
{
    // With both UIDs empty, the next image starts a new study and series; the dates stay until
    // they are overwritten.
    StudyInstanceUID.clear();
    SeriesInstanceUID.clear();
}

}  // namespace station
