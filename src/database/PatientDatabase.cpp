#include "database/PatientDatabase.h"

#include "core/StationError.h"
#include "database/DatabaseValues.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>
#include <atomic>
#include <sys/stat.h>

namespace station {

namespace {

// Every statement the station runs on its patient database. Values are always
// bound ("?"); the only text ever added to a statement is one of the fixed
// pieces below.
namespace sql {
// Patients.
const QString CountPatients = QStringLiteral("SELECT COUNT(PATID) AS PATCOUNT FROM Patient WHERE PATID = ?");
const QString FindPatientIds = QStringLiteral(
    "SELECT PATID FROM Patient WHERE LastNameFold = ? AND FirstNameFold = ? AND Birthdate = ?");
const QString InsertPatient = QStringLiteral(
    "INSERT INTO Patient (PATID, FirstName, LastName, Birthdate, Sex, FirstNameFold, LastNameFold) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)");
const QString PatientById = QStringLiteral("SELECT PATID, LastName, FirstName, Birthdate, Sex FROM Patient WHERE PATID = ?");
const QString UpdatePatient = QStringLiteral(
    "UPDATE Patient SET LastName = ?, PATID = ?, FirstName = ?, Birthdate = ?, Sex = ?, LastNameFold = ?, "
    "FirstNameFold = ? WHERE PATID = ?");
const QString DeletePatient = QStringLiteral("DELETE FROM Patient WHERE PATID = ?");
// NOT EXISTS rather than NOT IN: one image without a patient ID must not hide
// every patient without images.
const QString PatientsWithoutImages = QStringLiteral(
    "SELECT PATID FROM Patient WHERE NOT EXISTS (SELECT 1 FROM Images WHERE Images.FKeyPatID1 = Patient.PATID)");
const QString UnfoldedNames = QStringLiteral(
    "SELECT rowid, LastName, FirstName FROM Patient WHERE (LastNameFold IS NULL AND LastName IS NOT NULL) "
    "OR (FirstNameFold IS NULL AND FirstName IS NOT NULL)");
const QString FoldNames = QStringLiteral("UPDATE Patient SET LastNameFold = ?, FirstNameFold = ? WHERE rowid = ?");

// Images.
const QString CountImages = QStringLiteral("SELECT COUNT(InstanceUID) AS IMGCOUNT FROM Images WHERE InstanceUID = ?");
const QString InsertImage = QStringLiteral(
    "INSERT INTO Images (FKeyPatID1, AccessionNumber, Bodypart, InstanceUID, StudyUID, StudyDate, ImageTime) "
    "VALUES (?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (InstanceUID) DO UPDATE SET FKeyPatID1 = excluded.FKeyPatID1, "
    "AccessionNumber = excluded.AccessionNumber, Bodypart = excluded.Bodypart, StudyUID = excluded.StudyUID, "
    "StudyDate = excluded.StudyDate, ImageTime = excluded.ImageTime, Archived = 0");
const QString AssignImage = QStringLiteral("UPDATE Images SET FKeyPatID1 = ? WHERE InstanceUID = ?");
// Writes 1; the column stores every true value as -1.
const QString MarkArchived = QStringLiteral("UPDATE Images SET Archived = 1 WHERE InstanceUID = ?");
const QString ArchivedState = QStringLiteral("SELECT Archived FROM Images WHERE InstanceUID = ?");
const QString DeleteImage = QStringLiteral("DELETE FROM Images WHERE InstanceUID = ?");

// Browser.
const QString SearchPatients = QStringLiteral(
    "SELECT PATID, LastName, FirstName, Birthdate, Sex FROM Patient WHERE LastNameFold LIKE ?");
const QString SearchStudies = QStringLiteral(
    "SELECT DISTINCT StudyUID, FKeyPatID1, LastName, FirstName, StudyDate, Birthdate, Sex FROM view_images "
    "WHERE LastNameFold LIKE ?");
const QString NameFrom = QStringLiteral(" AND LastNameFold >= ? AND LastNameFold < ?");
const QString PatientIdLike = QStringLiteral(" AND PATID LIKE ?");
const QString ImagePatientIdLike = QStringLiteral(" AND FKeyPatID1 LIKE ?");
const QString StudyDateBetween = QStringLiteral(" AND StudyDate BETWEEN ? AND ?");
const QString PatientOrder = QStringLiteral(" ORDER BY LastNameFold, FirstNameFold, PATID");
const QString StudyOrder = QStringLiteral(" ORDER BY LastNameFold, FirstNameFold, FKeyPatID1, StudyDate");

// Image lists and clean-up: every column of view_images but the folded names.
#define IMAGE_COLUMNS                                                                                   \
    "InstanceUID, FKeyPatID1, StudyUID, AccessionNumber, Bodypart, StudyDate, ImageTime, Archived, " \
    "LastName, FirstName, Birthdate, Sex"
const QString ImagesOfPatient = QStringLiteral(
    "SELECT " IMAGE_COLUMNS " FROM view_images WHERE FKeyPatID1 = ? AND LastNameFold = ? AND FirstNameFold = ? "
    "ORDER BY StudyDate DESC, ImageTime DESC");
const QString ImagesOfStudy = QStringLiteral(
    "SELECT " IMAGE_COLUMNS " FROM view_images WHERE StudyUID = ? ORDER BY ImageTime DESC");
const QString CleanupOrder = QStringLiteral(" ORDER BY LastNameFold, FirstNameFold, StudyDate, ImageTime");
const QString ImagesUpTo = QStringLiteral("SELECT " IMAGE_COLUMNS " FROM view_images WHERE StudyDate <= ?");
// The counts read Images alone: view_images holds exactly one row per image
// (outer join, unique PATID), and InstanceUID is never NULL, so these are the
// numbers of the lists above, read from an index without touching the rows.
const QString CountImagesUpTo = QStringLiteral("SELECT COUNT(*) AS RecordCount FROM Images WHERE StudyDate <= ?");
const QString ArchivedImages = QStringLiteral("SELECT " IMAGE_COLUMNS " FROM view_images WHERE Archived = -1");
const QString CountArchivedImages = QStringLiteral("SELECT COUNT(*) AS RecordCount FROM Images WHERE Archived = -1");
const QString UnarchivedImages = QStringLiteral("SELECT " IMAGE_COLUMNS " FROM view_images WHERE Archived = 0");
const QString CountUnarchivedImages = QStringLiteral("SELECT COUNT(*) AS RecordCount FROM Images WHERE Archived = 0");
const QString AllImages = QStringLiteral("SELECT " IMAGE_COLUMNS " FROM view_images");
const QString CountAllImages = QStringLiteral("SELECT COUNT(*) AS RecordCount FROM Images");
#undef IMAGE_COLUMNS

// Worklist.
const QString StudiesWithAccession = QStringLiteral(
    "SELECT DISTINCT AccessionNumber, StudyUID FROM Images WHERE AccessionNumber = ?");
}  // namespace sql

std::atomic<int> connectionCounter{0};

PatientRow patientFrom(const QSqlQuery& q)
{
    return PatientRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      DatabaseValues::toDate(q.value(3)), q.value(4).toString()};
}

[[noreturn]] void fail(const QSqlError& error)
{
    throw StationError(StationError::DatabaseError, error.text().trimmed());
}
}  // namespace

PatientDatabase::PatientDatabase(QString databasePath)
    : path_(std::move(databasePath)),
      connectionName_(QStringLiteral("PatientDatabase-%1").arg(connectionCounter.fetch_add(1)))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    // mode=rw: opening never creates the file.
    QUrl url = QUrl::fromLocalFile(path_);
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
}

PatientDatabase::~PatientDatabase()
{
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool PatientDatabase::isOpen() const
{
    return open_;
}

void PatientDatabase::OpenPatientDatabase() noexcept
{
    try {
        if (open_)
            return;
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        struct stat file {};
        const bool exists = ::stat(QFile::encodeName(path_).constData(), &file) == 0;
        // A handle on a file that was deleted or replaced meanwhile would write
        // where nobody reads.
        if (db.isOpen() && (!exists || file.st_dev != fileDevice_ || file.st_ino != fileInode_))
            db.close();
        if (!exists)
            return;
        if (!db.isOpen()) {
            if (!db.open())
                return;
            fileDevice_ = file.st_dev;
            fileInode_ = file.st_ino;
            // Each commit reaches the operating system before the statement
            // returns, so a crash of the station loses nothing; after a power
            // loss the file is intact but may lack the last rows, as the image
            // files written just before them may. A larger page cache keeps the
            // browser's searches on a big database in memory.
            QSqlQuery pragma(db);
            pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
            pragma.exec(QStringLiteral("PRAGMA cache_size = -32768"));
            open_ = true;
            foldUnfoldedNames();
        }
        open_ = true;
    } catch (...) {
    }
}

void PatientDatabase::ClosePatientDatabase() noexcept
{
    open_ = false;
}

QSqlQuery PatientDatabase::run(const QString& statement, const QVariantList& values)
{
    if (!open_)
        throw StationError(StationError::DatabaseError, QStringLiteral("The patient database is not open"));
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        fail(q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError());
    return q;
}

int PatientDatabase::count(const QString& statement, const QVariantList& values)
{
    QSqlQuery q = run(statement, values);
    return q.next() ? q.value(0).toInt() : 0;
}

QList<ImageRecord> PatientDatabase::images(const QString& statement, const QVariantList& values)
{
    QSqlQuery q = run(statement, values);
    QList<ImageRecord> result;
    while (q.next()) {
        ImageRecord r;
        r.InstanceUID = q.value(0).toString();
        r.FKeyPatID1 = q.value(1).toString();
        r.StudyUID = q.value(2).toString();
        r.AccessionNumber = q.value(3).toString();
        r.Bodypart = q.value(4).toString();
        r.StudyDate = DatabaseValues::toDateTime(q.value(5));
        r.ImageTime = DatabaseValues::toTime(q.value(6));
        r.Archived = q.value(7).toInt();
        r.LastName = q.value(8).toString();
        r.FirstName = q.value(9).toString();
        r.Birthdate = DatabaseValues::toDate(q.value(10));
        r.Sex = q.value(11).toString();
        result << r;
    }
    return result;
}

// Rows written by another tool without the folded names would be invisible
// to every search; they are folded once per run.
void PatientDatabase::foldUnfoldedNames()
{
    QList<QVariantList> updates;
    {
        QSqlQuery q = run(sql::UnfoldedNames);
        while (q.next())
            updates << QVariantList{DatabaseValues::fold(q.value(1).toString()),
                                    DatabaseValues::fold(q.value(2).toString()), q.value(0)};
    }
    for (const QVariantList& u : updates)
        run(sql::FoldNames, u);
}

int PatientDatabase::countPatients(const QString& patientId)
{
    return count(sql::CountPatients, {DatabaseValues::text(patientId)});
}

QStringList PatientDatabase::findPatientIds(const QString& lastName, const QString& firstName, const QDate& birthdate)
{
    QSqlQuery q = run(sql::FindPatientIds, {DatabaseValues::text(DatabaseValues::fold(lastName)),
                                            DatabaseValues::text(DatabaseValues::fold(firstName)),
                                            DatabaseValues::date(birthdate)});
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

void PatientDatabase::insertPatient(const PatientRow& row)
{
    run(sql::InsertPatient,
        {DatabaseValues::text(row.PATID), DatabaseValues::text(row.FirstName), DatabaseValues::text(row.LastName),
         DatabaseValues::date(row.Birthdate), DatabaseValues::text(row.Sex),
         DatabaseValues::text(DatabaseValues::fold(row.FirstName)),
         DatabaseValues::text(DatabaseValues::fold(row.LastName))});
}

std::optional<PatientRow> PatientDatabase::patientById(const QString& patientId)
{
    QSqlQuery q = run(sql::PatientById, {DatabaseValues::text(patientId)});
    if (!q.next())
        return std::nullopt;
    return patientFrom(q);
}

void PatientDatabase::updatePatient(const QString& patientId, const PatientRow& row)
{
    run(sql::UpdatePatient,
        {DatabaseValues::text(row.LastName), DatabaseValues::text(row.PATID), DatabaseValues::text(row.FirstName),
         DatabaseValues::date(row.Birthdate), DatabaseValues::text(row.Sex),
         DatabaseValues::text(DatabaseValues::fold(row.LastName)),
         DatabaseValues::text(DatabaseValues::fold(row.FirstName)), DatabaseValues::text(patientId)});
}

void PatientDatabase::deletePatient(const QString& patientId)
{
    run(sql::DeletePatient, {DatabaseValues::text(patientId)});
}

QStringList PatientDatabase::patientsWithoutImages()
{
    QSqlQuery q = run(sql::PatientsWithoutImages);
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

int PatientDatabase::countImages(const QString& instanceUid)
{
    return count(sql::CountImages, {DatabaseValues::text(instanceUid)});
}

void PatientDatabase::insertImage(const ImageRecord& image)
{
    run(sql::InsertImage,
        {DatabaseValues::text(image.FKeyPatID1), DatabaseValues::text(image.AccessionNumber),
         DatabaseValues::text(image.Bodypart), DatabaseValues::text(image.InstanceUID),
         DatabaseValues::text(image.StudyUID), DatabaseValues::dateTime(image.StudyDate),
         DatabaseValues::time(image.ImageTime)});
}

void PatientDatabase::assignImage(const QString& instanceUid, const QString& patientId)
{
    run(sql::AssignImage, {DatabaseValues::text(patientId), DatabaseValues::text(instanceUid)});
}

void PatientDatabase::markArchived(const QString& instanceUid)
{
    run(sql::MarkArchived, {DatabaseValues::text(instanceUid)});
}

std::optional<int> PatientDatabase::archivedState(const QString& instanceUid)
{
    QSqlQuery q = run(sql::ArchivedState, {DatabaseValues::text(instanceUid)});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

void PatientDatabase::deleteImage(const QString& instanceUid)
{
    run(sql::DeleteImage, {DatabaseValues::text(instanceUid)});
}

QList<PatientRow> PatientDatabase::searchPatients(const QString& namePattern, const QString& idPattern)
{
    const DatabaseValues::LikePattern name = DatabaseValues::likePattern(namePattern);
    QString statement = sql::SearchPatients;
    QVariantList values{name.pattern};
    if (name.bounded()) {
        statement += sql::NameFrom;
        values << name.low << name.high;
    }
    if (!idPattern.isEmpty()) {
        statement += sql::PatientIdLike;
        values << idPattern;
    }
    QSqlQuery q = run(statement + sql::PatientOrder, values);
    QList<PatientRow> rows;
    while (q.next())
        rows << patientFrom(q);
    return rows;
}

QList<ImageRecord> PatientDatabase::searchStudies(const QString& namePattern, const QString& idPattern,
                                                  const QDate& from, const QDate& to)
{
    const DatabaseValues::LikePattern name = DatabaseValues::likePattern(namePattern);
    QString statement = sql::SearchStudies;
    QVariantList values{name.pattern};
    if (name.bounded()) {
        statement += sql::NameFrom;
        values << name.low << name.high;
    }
    if (!idPattern.isEmpty()) {
        statement += sql::ImagePatientIdLike;
        values << idPattern;
    }
    if (from.isValid() && to.isValid()) {
        statement += sql::StudyDateBetween;
        values << DatabaseValues::midnight(from) << DatabaseValues::midnight(to);
    }
    QSqlQuery q = run(statement + sql::StudyOrder, values);
    QList<ImageRecord> studies;
    while (q.next()) {
        ImageRecord r;
        r.StudyUID = q.value(0).toString();
        r.FKeyPatID1 = q.value(1).toString();
        r.LastName = q.value(2).toString();
        r.FirstName = q.value(3).toString();
        r.StudyDate = DatabaseValues::toDateTime(q.value(4));
        r.Birthdate = DatabaseValues::toDate(q.value(5));
        r.Sex = q.value(6).toString();
        studies << r;
    }
    return studies;
}

QList<ImageRecord> PatientDatabase::imagesOfPatient(const QString& patientId, const QString& lastName,
                                                    const QString& firstName)
{
    return images(sql::ImagesOfPatient, {DatabaseValues::text(patientId),
                                         DatabaseValues::text(DatabaseValues::fold(lastName)),
                                         DatabaseValues::text(DatabaseValues::fold(firstName))});
}

QList<ImageRecord> PatientDatabase::imagesOfStudy(const QString& studyUid)
{
    return images(sql::ImagesOfStudy, {DatabaseValues::text(studyUid)});
}

QList<ImageRecord> PatientDatabase::imagesUpTo(const QDate& cutoff)
{
    return images(sql::ImagesUpTo + sql::CleanupOrder, {DatabaseValues::midnight(cutoff)});
}

int PatientDatabase::countImagesUpTo(const QDate& cutoff)
{
    return count(sql::CountImagesUpTo, {DatabaseValues::midnight(cutoff)});
}

QList<ImageRecord> PatientDatabase::archivedImages()
{
    return images(sql::ArchivedImages + sql::CleanupOrder);
}

int PatientDatabase::countArchivedImages()
{
    return count(sql::CountArchivedImages);
}

QList<ImageRecord> PatientDatabase::unarchivedImages()
{
    return images(sql::UnarchivedImages + sql::CleanupOrder);
}

int PatientDatabase::countUnarchivedImages()
{
    return count(sql::CountUnarchivedImages);
}

QList<ImageRecord> PatientDatabase::allImages()
{
    return images(sql::AllImages + sql::CleanupOrder);
}

int PatientDatabase::countAllImages()
{
    return count(sql::CountAllImages);
}

QList<ImageRecord> PatientDatabase::studiesWithAccession(const QString& accessionNumber)
{
    QSqlQuery q = run(sql::StudiesWithAccession, {DatabaseValues::text(accessionNumber)});
    QList<ImageRecord> studies;
    while (q.next()) {
        ImageRecord r;
        r.AccessionNumber = q.value(0).toString();
        r.StudyUID = q.value(1).toString();
        studies << r;
    }
    return studies;
}

}  // namespace station
