#pragma once

#include "database/PatientRecord.h"

#include <QDateTime>
#include <QString>

namespace station {

// The current patient and study of the station. The patient is a copy of the
// patient panel taken at the start of every operation that writes patient or
// image data. The next created image starts a new study when StudyInstanceUID
// is empty and a new series when only SeriesInstanceUID is empty; ImageNumber
// counts the images of the current series.
struct CurrentStudy {
    PatientRecord Patient;
    QString StudyInstanceUID;
    QString SeriesInstanceUID;
    QString StudyDate;   // "yyyyMMdd", local time
    QString StudyTime;   // "HHmmss"
    QString SeriesDate;  // "yyyyMMdd"
    QString SeriesTime;  // "HHmmss"
    int ImageNumber = 0;

    bool needsNewStudy() const { return StudyInstanceUID.isEmpty(); }
    bool needsNewSeries() const { return SeriesInstanceUID.isEmpty(); }

    // A new study opens its first series at the same moment.
    void startStudy(const QString& studyUid, const QString& seriesUid, const QDateTime& now);
    void startSeries(const QString& seriesUid, const QDateTime& now);
    // The number of the next image of the series.
    int nextImageNumber() { return ++ImageNumber; }
    // The study ends; the patient stays.
    void endStudy();
};

}  // namespace station
