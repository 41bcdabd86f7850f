/*
 * Builds and writes image rows for the station's own and imported images, and moves the exposure
 * strip's images to the current patient. imageRow turns the image texts into a row with defaults,
 * and each public method opens the database, runs its writes as ErrorGuard steps and closes it
 * afterwards. Parsing dates and times is left to DatabaseValues, and the current date comes from
 * the replaceable clock.
 */
#include "database/ImageRecords.h"

#include "core/StationError.h"
#include "database/DatabaseValues.h"

#include <QFileInfo>

namespace station {

ImageRecords::ImageRecords(StationContext& context, PatientDatabase& database, PatientRecords& patients,
                           CurrentStudy& study, PatientWindowHooks& window)
    : ctx_(context), db_(database), patients_(patients), study_(study), window_(window)
{
}

// Defaults: an empty accession number becomes NoAccessionNumber, an empty body part becomes
// UnknownBodypart, and a study date that does not parse becomes the clock's date. For example,
// studyDate "" with studyTime "" gives today at 00:00:00 with nothing logged; studyTime "abc" also
// gives midnight, but logs a type mismatch.
ImageRecord ImageRecords::imageRow(ErrorGuard& guard, const QString& patientId, const QString& accessionNumber,
                                   const QString& bodypart, const QString& instanceUid, const QString& studyDate,
                                   const QString& studyTime, const QString& studyUid, const QString& imageTime) const
{
    ImageRecord row;
    row.FKeyPatID1 = patientId;
    row.AccessionNumber = accessionNumber.isEmpty() ? NoAccessionNumber : accessionNumber;
    row.Bodypart = bodypart.isEmpty() ? UnknownBodypart : bodypart;
    row.InstanceUID = instanceUid;
    QDate date = DatabaseValues::parseDate(studyDate);
    if (!date.isValid())
        date = clock().date();
    // A study without a time of day starts at midnight; so does one whose time
    // cannot be read (logged), so that the image still ages into the clean-up.
    QTime time = DatabaseValues::parseTime(studyTime);
    // The mismatch is thrown inside the step, so the guard logs it and building the row goes on; a
    // blank time is not a mismatch.
    guard.step([&] {
        if (!time.isValid() && !studyTime.trimmed().isEmpty())
            throw StationError(StationError::TypeMismatch, QStringLiteral("Type mismatch: study time ") + studyTime);
    });
    if (!time.isValid())
        time = QTime(0, 0);
    row.StudyUID = studyUid;
    row.StudyDate = QDateTime(date, time);
    // An unreadable image time is logged and left invalid, which insertImage binds as NULL.
    guard.step([&] {
        row.ImageTime = DatabaseValues::parseTime(imageTime);
        if (!row.ImageTime.isValid() && !imageTime.trimmed().isEmpty())
            throw StationError(StationError::TypeMismatch, QStringLiteral("Type mismatch: image time ") + imageTime);
    });
    return row;
}

bool ImageRecords::registerImage(const QString& instanceUid, const QString& studyDate, const QString& studyTime,
                                      const QString& studyUid, const QString& imageTime)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("Mainform AddImages2Database"));
    // The panel is read before study_.Patient supplies the ID, accession number and body part.
    patients_.ReadPatientPanel();
    db_.OpenPatientDatabase();
    const PatientRecord& p = study_.Patient;
    const ImageRecord row = imageRow(guard, p.PatientID, p.AccessionNumber, p.BodyPart, instanceUid, studyDate,
                                     studyTime, studyUid, imageTime);
    // The step's result is the return value: false when the insert threw. The connection is closed
    // either way.
    const bool written = guard.step([&] { db_.insertImage(row); });
    db_.ClosePatientDatabase();
    return written;
}

bool ImageRecords::RegisterImageData(const PatientRecord& record, const QString& instanceUid,
                                     const QString& studyDate, const QString& studyTime, const QString& studyUid,
                                     const QString& imageTime)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("Mainform RegisterImageData"));
    db_.OpenPatientDatabase();
    int registered = 0;
    // If the count itself fails, registered stays 0 and the insert is still tried; the upsert then
    // keeps an existing row's patient.
    guard.step([&] { registered = db_.countImages(instanceUid); });
    if (registered == 0) {
        const ImageRecord row = imageRow(guard, record.PatientID, record.AccessionNumber, record.BodyPart,
                                         instanceUid, studyDate, studyTime, studyUid, imageTime);
        guard.step([&] { db_.insertImage(row); });
    }
    db_.ClosePatientDatabase();
    return true;
}

void ImageRecords::ApplyCurrentPatientSettingsToImages()
{
    // Without a strip hook, or with no images in the strip, nothing is read or opened.
    const QStringList paths = window_.stripImagePaths ? window_.stripImagePaths() : QStringList();
    if (paths.isEmpty())
        return;
    patients_.ReadPatientPanel();
    db_.OpenPatientDatabase();
    ErrorGuard guard(ctx_.logger, QStringLiteral("Mainform ApplyCurrentPatientSettingsToImages"));
    // A single step wraps the whole loop, so the first failing assignment ends it. Each update
    // runs without a surrounding transaction, so the images assigned before the failure stay
    // assigned.
    guard.step([&] {
        for (const QString& path : paths)
            db_.assignImage(uidOfImageFile(path), study_.Patient.PatientID);
    });
    db_.ClosePatientDatabase();
}

// Removes the directory and one trailing ".dcm" in any case: "/store/1.2.3.DCM" gives "1.2.3",
// while "1.2.3.tmp" is returned whole.
QString ImageRecords::uidOfImageFile(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".dcm"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

}  // namespace station
