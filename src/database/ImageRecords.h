#pragma once

#include "core/ErrorGuard.h"
#include "core/StationContext.h"
#include "database/CurrentStudy.h"
#include "database/ImageRecord.h"
#include "database/PatientDatabase.h"
#include "database/PatientRecord.h"
#include "database/PatientRecords.h"
#include "database/PatientWindowHooks.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace station {

// The image rows: registering the images the station creates or imports and
// re-assigning the exposure strip's images to the current patient.
// Registration never reports to the user; failures go to the error log and
// the connection is closed at the end whatever happened.
class ImageRecords {
public:
    static inline const QString NoAccessionNumber = QStringLiteral("000000000|000");
    static inline const QString UnknownBodypart = QStringLiteral("Unknown");

    ImageRecords(StationContext& context, PatientDatabase& database, PatientRecords& patients, CurrentStudy& study,
                 PatientWindowHooks& window);

    // The station's clock (today's date for a study date that is no date).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // An image of the current patient. Dates and times are texts as images
    // carry them ("yyyyMMdd", "HHmmss", ISO or short date forms). True when
    // the row is written (committed): a caller keeps an image file only then.
    bool registerImage(const QString& instanceUid, const QString& studyDate, const QString& studyTime,
                            const QString& studyUid, const QString& imageTime);
    // An imported image under its own patient, unless its UID is registered
    // already. Always true.
    bool RegisterImageData(const PatientRecord& record, const QString& instanceUid, const QString& studyDate,
                           const QString& studyTime, const QString& studyUid, const QString& imageTime);
    // Every image of the strip to the patient now in the panel; stops at the
    // first failure.
    void ApplyCurrentPatientSettingsToImages();

    // The row registration writes.
    ImageRecord imageRow(ErrorGuard& guard, const QString& patientId, const QString& accessionNumber,
                         const QString& bodypart, const QString& instanceUid, const QString& studyDate,
                         const QString& studyTime, const QString& studyUid, const QString& imageTime) const;
    // The UID an image file in the store is named after.
    static QString uidOfImageFile(const QString& path);

private:
    StationContext& ctx_;
    PatientDatabase& db_;
    PatientRecords& patients_;
    CurrentStudy& study_;
    PatientWindowHooks& window_;
};

}  // namespace station
