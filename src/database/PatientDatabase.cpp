#include "database/PatientDatabase.h"

#include "core/StationError.h"
#include "database/DatabaseValues.h"
#include "database/PatientDatabaseSchema.h"
#include "database/SqliteRows.h"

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
// Compares the folded columns, so differently cased spellings of a name find the same patients;
// every matching ID is returned.
const QString FindPatientIds = QStringLiteral(
    "SELECT PATID FROM Patient WHERE LastNameFold = ? AND FirstNameFold = ? AND Birthdate = ?");
// The seven placeholders take their values in exactly this column order, which insertPatient
// follows. The folded names are computed by the station, not by the database.
const QString InsertPatient = QStringLiteral(
    "INSERT INTO Patient (PATID, FirstName, LastName, Birthdate, Sex, FirstNameFold, LastNameFold) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)");
// patientFrom reads these columns by index: 0 ID, 1 last name, 2 first name, 3 birth date, 4 sex.
const QString PatientById = QStringLiteral("SELECT PATID, LastName, FirstName, Birthdate, Sex FROM Patient WHERE PATID = ?");
// The last placeholder is the ID the row is stored under now and the second is the ID it gets, so
// one statement both edits and renames a patient. The folded names are rewritten together with the
// plain ones, so the searches keep finding the row.
const QString UpdatePatient = QStringLiteral(
    "UPDATE Patient SET LastName = ?, PATID = ?, FirstName = ?, Birthdate = ?, Sex = ?, LastNameFold = ?, "
    "FirstNameFold = ? WHERE PATID = ?");
const QString DeletePatient = QStringLiteral("DELETE FROM Patient WHERE PATID = ?");
// NOT EXISTS rather than NOT IN: one image without a patient ID must not hide
// every patient without images.
const QString PatientsWithoutImages = QStringLiteral(
    "SELECT PATID FROM Patient WHERE NOT EXISTS (SELECT 1 FROM Images WHERE Images.FKeyPatID1 = Patient.PATID)");
// Selects rows that have a name but a NULL folded twin. The rowid is read so that FoldNames
// updates exactly that row.
const QString UnfoldedNames = QStringLiteral(
    "SELECT rowid, LastName, FirstName FROM Patient WHERE (LastNameFold IS NULL AND LastName IS NOT NULL) "
    "OR (FirstNameFold IS NULL AND FirstName IS NOT NULL)");
const QString FoldNames = QStringLiteral("UPDATE Patient SET LastNameFold = ?, FirstNameFold = ? WHERE rowid = ?");

// Images.
const QString CountImages = QStringLiteral("SELECT COUNT(InstanceUID) AS IMGCOUNT FROM Images WHERE InstanceUID = ?");
// An image registered again under the same InstanceUID has its study fields overwritten.
// FKeyPatID1 and Archived are not in the update list, so re-registration never moves an image to
// another patient or clears its archive mark.
const QString InsertImage = QStringLiteral(
    "INSERT INTO Images (FKeyPatID1, AccessionNumber, Bodypart, InstanceUID, StudyUID, StudyDate, ImageTime) "
    "VALUES (?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (InstanceUID) DO UPDATE SET "
    "AccessionNumber = excluded.AccessionNumber, Bodypart = excluded.Bodypart, StudyUID = excluded.StudyUID, "
    "StudyDate = excluded.StudyDate, ImageTime = excluded.ImageTime");
// Re-assigns one image. A UID with no row changes nothing and raises no error.
const QString AssignImage = QStringLiteral("UPDATE Images SET FKeyPatID1 = ? WHERE InstanceUID = ?");
// Writes 1; the column stores every true value as -1.
const QString MarkArchived = QStringLiteral("UPDATE Images SET Archived = 1 WHERE InstanceUID = ?");
// Returns no row for an unknown UID, which archivedState turns into nullopt.
const QString ArchivedState = QStringLiteral("SELECT Archived FROM Images WHERE InstanceUID = ?");
const QString DeleteImage = QStringLiteral("DELETE FROM Images WHERE InstanceUID = ?");

// Browser. The patients a search finds come first, by the index that suits
// the name pattern: a range of folded names for a prefix, the trigram index
// for a part of a name; each row is checked against the pattern itself. The
// study search joins their studies (one row per study) by index, or starts
// from the period when neither name nor ID narrows the patients.
const QString SearchPatients = QStringLiteral(
    "SELECT p.PATID, p.LastName, p.FirstName, p.Birthdate, p.Sex FROM Patient p WHERE p.LastNameFold LIKE ?");
// CROSS JOIN makes SQLite keep the written table order: patients first, then each patient's
// studies through FKeyPatID1. This form is for searches whose patient conditions narrow by index.
const QString SearchStudiesOfPatients = QStringLiteral(
    "SELECT s.StudyUID, s.FKeyPatID1, p.LastName, p.FirstName, s.StudyDate, p.Birthdate, p.Sex "
    "FROM Patient p CROSS JOIN Studies s ON s.FKeyPatID1 = p.PATID WHERE p.LastNameFold LIKE ?");
// The same columns with Studies as the outer table, so the StudyDate range appended later drives
// the scan. searchStudies chooses it only when nothing narrows the patients.
const QString SearchStudiesInPeriod = QStringLiteral(
    "SELECT s.StudyUID, s.FKeyPatID1, p.LastName, p.FirstName, s.StudyDate, p.Birthdate, p.Sex "
    "FROM Studies s CROSS JOIN Patient p ON p.PATID = s.FKeyPatID1 WHERE p.LastNameFold LIKE ?");
// Binds the low and high bounds of a LikePattern as a half-open range right after the LIKE value.
const QString NameFrom = QStringLiteral(" AND p.LastNameFold >= ? AND p.LastNameFold < ?");
// Finds rowids through the trigram table. The LIKE on LastNameFold still filters each row, because
// a trigram match is only a necessary condition.
const QString NameContains = QStringLiteral(
    " AND p.rowid IN (SELECT rowid FROM PatientNameText WHERE PatientNameText MATCH ?)");
// Added whenever an ID pattern is given; PatientIdFrom follows only when that pattern has a
// literal prefix.
const QString PatientIdLike = QStringLiteral(" AND p.PATID LIKE ?");
const QString PatientIdFrom = QStringLiteral(" AND p.PATID >= ? AND p.PATID < ?");
// A half-open range over midnights: with to as the upper bound, the day of to itself lies outside.
const QString StudyDateFrom = QStringLiteral(" AND s.StudyDate >= ? AND s.StudyDate < ?");
const QString PatientOrder = QStringLiteral(" ORDER BY p.LastNameFold, p.FirstNameFold, p.PATID");
// Within one patient, studies come oldest first; PATID keeps patients with the same names apart.
const QString StudyOrder = QStringLiteral(" ORDER BY p.LastNameFold, p.FirstNameFold, p.PATID, s.StudyDate");

// Image lists and clean-up: every column of view_images but the folded names.
#define IMAGE_COLUMNS                                                                                   \
    "InstanceUID, FKeyPatID1, StudyUID, AccessionNumber, Bodypart, StudyDate, ImageTime, Archived, " \
    "LastName, FirstName, Birthdate, Sex"
// Requires the ID and both folded names to match. The newest study comes first, and within a study
// the newest image.
const QString ImagesOfPatient = QStringLiteral(
    "SELECT " IMAGE_COLUMNS " FROM view_images WHERE FKeyPatID1 = ? AND LastNameFold = ? AND FirstNameFold = ? "
    "ORDER BY StudyDate DESC, ImageTime DESC");
const QString ImagesOfStudy = QStringLiteral(
    "SELECT " IMAGE_COLUMNS " FROM view_images WHERE StudyUID = ? ORDER BY ImageTime DESC");
// Appended to every clean-up list, so all of them show patients alphabetically and each patient's
// images oldest first.
const QString CleanupOrder = QStringLiteral(" ORDER BY LastNameFold, FirstNameFold, StudyDate, ImageTime");
// Bound to the midnight of the cut-off date. Images of that day after midnight are excluded, while
// those at exactly midnight, which is how a study without a time of day is stored, are included.
const QString ImagesUpTo = QStringLiteral("SELECT " IMAGE_COLUMNS " FROM view_images WHERE StudyDate <= ?");
// The counts read Images alone: view_images holds exactly one row per image
// (outer join, unique PATID), and InstanceUID is never NULL, so these are the
// numbers of the lists above, read from an index without touching the rows.
// A retention period leaves most images before the cut-off: counting the
// few after it (and those without a date) is the quicker way to the number.
const QString CountImagesUpTo = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM Images) - (SELECT COUNT(*) FROM Images WHERE StudyDate > ?) "
    "- (SELECT COUNT(*) FROM Images WHERE StudyDate IS NULL) AS RecordCount");
const QString ArchivedImages = QStringLiteral("SELECT " IMAGE_COLUMNS " FROM view_images WHERE Archived = -1");
// Archived is only ever -1 or 0 (the triggers of the schema see to it): the
// archived images are all but the few not yet sent.
const QString CountArchivedImages = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM Images) - (SELECT COUNT(*) FROM Images WHERE Archived = 0) AS RecordCount");
const QString UnarchivedImages = QStringLiteral("SELECT " IMAGE_COLUMNS " FROM view_images WHERE Archived = 0");
const QString CountUnarchivedImages = QStringLiteral("SELECT COUNT(*) AS RecordCount FROM Images WHERE Archived = 0");
const QString AllImages = QStringLiteral("SELECT " IMAGE_COLUMNS " FROM view_images");
const QString CountAllImages = QStringLiteral("SELECT COUNT(*) AS RecordCount FROM Images");
// A run's next batch, in the order of an index so that no batch sorts the
// whole selection: the oldest study first under the age rule, otherwise the
// order of registration.
// Images registered after the run began are not its business.
const QString NextImagesUpTo = QStringLiteral(
    "SELECT rowid, StudyDate, InstanceUID FROM Images WHERE StudyDate <= ? AND (StudyDate, rowid) > (?, ?) "
    "AND rowid <= ? ORDER BY StudyDate, rowid LIMIT ?");
// For the archive rules the first value is -1 or 0. rowid alone orders and resumes the run, capped
// by the last rowid taken at the run's start.
const QString NextImagesArchivedAs = QStringLiteral(
    "SELECT rowid, StudyDate, InstanceUID FROM Images WHERE Archived = ? AND rowid > ? AND rowid <= ? "
    "ORDER BY rowid LIMIT ?");
const QString NextImages = QStringLiteral(
    "SELECT rowid, StudyDate, InstanceUID FROM Images WHERE rowid > ? AND rowid <= ? ORDER BY rowid LIMIT ?");
// COALESCE turns the NULL that MAX gives on an empty table into 0, so a run over an empty table
// takes no rows.
const QString LastImageRow = QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM Images");
// The batch form of PatientsWithoutImages: a window of patient rowids, so no single call scans the
// whole table.
const QString PatientsWithoutImagesIn = QStringLiteral(
    "SELECT PATID FROM Patient WHERE rowid > ? AND rowid <= ? "
    "AND NOT EXISTS (SELECT 1 FROM Images WHERE Images.FKeyPatID1 = Patient.PATID) ORDER BY rowid");
const QString LastPatientRow = QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM Patient");
#undef IMAGE_COLUMNS

// Worklist.
const QString StudiesWithAccession = QStringLiteral(
    "SELECT DISTINCT AccessionNumber, StudyUID FROM Images WHERE AccessionNumber = ?");
}  // namespace sql

// Shared by all instances so that each connection gets its own name; fetch_add hands out distinct
// numbers even when instances are created concurrently.
std::atomic<int> connectionCounter{0};

// Reads the column order of PatientById. The birth date comes back invalid when it is stored NULL
// or in another form.
PatientRow patientFrom(const QSqlQuery& q)
{
    return PatientRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      DatabaseValues::toDate(q.value(3)), q.value(4).toString()};
}

// Every failed prepare or exec ends here, with the driver's message trimmed as the error text.
[[noreturn]] void fail(const QSqlError& error)
{
    throw StationError(StationError::DatabaseError, error.text().trimmed());
}
}  // namespace

// Only registers and configures the connection; nothing touches the file until
// OpenPatientDatabase. QSQLITE_OPEN_URI makes the driver read the name as a URI so that mode=rw
// takes effect. The busy timeout lets a statement wait up to 5000 ms for another connection's lock
// before it fails.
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
    // The handle that database() returns is a temporary destroyed at the end of this statement, so
    // no copy of the connection is still alive when it is removed.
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
        // Device and inode identify the file rather than its path: a file replaced under the same
        // name has a different pair, which closes the old handle below.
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
            // Recorded only on a real open, so the comparison above is always against the file
            // this handle was opened on.
            fileDevice_ = file.st_dev;
            fileInode_ = file.st_ino;
            // Each commit reaches the disk before the statement returns: the
            // inbox lets go of a picture once its image file and its row are
            // written, so the row must survive a power loss as the flushed
            // image file does. A larger page cache keeps the browser's
            // searches on a big database in memory.
            QSqlQuery pragma(db);
            pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            pragma.exec(QStringLiteral("PRAGMA synchronous = FULL"));
            // A negative cache_size is counted in KiB, so -32768 is 32 MiB for this connection.
            pragma.exec(QStringLiteral("PRAGMA cache_size = -32768"));
            // A file of an earlier station version gets the current layout
            // first; the searches need it.
            PatientDatabaseSchema::upgrade(db);
            // Set before foldUnfoldedNames, because run refuses every statement while open_ is
            // false.
            open_ = true;
            foldUnfoldedNames();
        }
        // Also reached when the handle was already open, which makes it usable again after
        // ClosePatientDatabase.
        open_ = true;
    } catch (...) {
    }
}

void PatientDatabase::ClosePatientDatabase() noexcept
{
    open_ = false;
}

// Values bind in list order to the ? markers, and forward-only mode keeps no rows already read.
// The returned query still holds its result set, which callers read with next().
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

// Used by the browser searches. It checks the same open flag, then hands the statement and values
// to SqliteRows on this connection instead of QSqlQuery.
SqliteRows PatientDatabase::fastRows(const QString& statement, const QVariantList& values)
{
    if (!open_)
        throw StationError(StationError::DatabaseError, QStringLiteral("The patient database is not open"));
    return SqliteRows(QSqlDatabase::database(connectionName_, false), statement, values);
}

int PatientDatabase::count(const QString& statement, const QVariantList& values)
{
    QSqlQuery q = run(statement, values);
    // The first column of the first row, or 0 when the statement returns no row.
    return q.next() ? q.value(0).toInt() : 0;
}

// The column indices follow IMAGE_COLUMNS, so changing the macro means changing these reads.
// StudyDate, ImageTime and Birthdate come back invalid when NULL.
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
    // The updates are collected first and written after the reading query's scope ends, so no
    // UPDATE on Patient runs while a SELECT on Patient is still stepping on the same connection.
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
    // Both names are folded to match the folded columns. An invalid birth date binds as NULL, and
    // = NULL matches no row, so such a search finds nobody.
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
    // Writing the plain and folded names together keeps each new row visible to the searches.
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
    // An invalid ImageTime binds as NULL, which is how imageRow leaves an image without a readable
    // time.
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

namespace {
// The patient conditions of both searches: the name pattern, checked on every
// row, with the index that narrows it; the ID pattern likewise.
struct PatientConditions {
    QString sql;
    QVariantList values;
    bool narrowed = false;  // an index finds the patients
};

// The values follow the ? markers in the order they are appended: the name pattern (the LIKE in
// every base statement), then its range or trigram query, then the ID pattern and its range. A
// name pattern of "%" alone adds no index condition, so without an ID prefix every patient is
// scanned.
PatientConditions patientConditions(const QString& namePattern, const QString& idPattern)
{
    PatientConditions c;
    const DatabaseValues::LikePattern name = DatabaseValues::likePattern(namePattern);
    c.values << name.pattern;
    if (name.bounded()) {
        c.sql += sql::NameFrom;
        c.values << name.low << name.high;
        c.narrowed = true;
    } else if (const QString parts = DatabaseValues::trigramQuery(name.pattern); !parts.isEmpty()) {
        c.sql += sql::NameContains;
        c.values << parts;
        c.narrowed = true;
    }
    // An empty ID pattern adds no condition, so every ID is accepted.
    if (!idPattern.isEmpty()) {
        const DatabaseValues::LikePattern id = DatabaseValues::nocaseLikePattern(idPattern);
        c.sql += sql::PatientIdLike;
        c.values << id.pattern;
        if (id.bounded()) {
            c.sql += sql::PatientIdFrom;
            c.values << id.low << id.high;
            c.narrowed = true;
        }
    }
    return c;
}
}  // namespace

void PatientDatabase::searchPatients(const QString& namePattern, const QString& idPattern,
                                     const std::function<bool(const PatientRow&)>& visit)
{
    const PatientConditions c = patientConditions(namePattern, idPattern);
    // Rows go to visit as they are read; visit returning false stops reading and leaves the rest
    // unread.
    SqliteRows rows = fastRows(sql::SearchPatients + c.sql + sql::PatientOrder, c.values);
    while (rows.next()) {
        if (!visit(PatientRow{rows.text(0), rows.text(1), rows.text(2), DatabaseValues::toDate(rows.text(3)),
                              rows.text(4)}))
            break;
    }
}

void PatientDatabase::searchStudies(const QString& namePattern, const QString& idPattern, const QDate& from,
                                    const QDate& to, const std::function<bool(const BrowserRow&)>& visit)
{
    const PatientConditions c = patientConditions(namePattern, idPattern);
    const bool period = from.isValid() && to.isValid();
    // Studies drive the scan only when a period is set and no index narrows the patients.
    // Otherwise the patients found by index come first and only their studies are joined.
    QString statement = (period && !c.narrowed ? sql::SearchStudiesInPeriod : sql::SearchStudiesOfPatients) + c.sql;
    QVariantList values = c.values;
    if (period) {
        statement += sql::StudyDateFrom;
        // Appended after the patient values, matching the place of StudyDateFrom at the end of the
        // conditions.
        values << DatabaseValues::midnight(from) << DatabaseValues::midnight(to);
    }
    SqliteRows rows = fastRows(statement + sql::StudyOrder, values);
    while (rows.next()) {
        BrowserRow r;
        r.study = true;
        r.studyUid = rows.text(0);
        r.patientId = rows.text(1);
        r.lastName = rows.text(2);
        r.firstName = rows.text(3);
        r.studyDate = rows.text(4);
        r.birthdate = DatabaseValues::toDate(rows.text(5));
        r.sex = rows.text(6);
        if (!visit(r))
            break;
    }
}

QList<PatientRow> PatientDatabase::searchPatients(const QString& namePattern, const QString& idPattern)
{
    QList<PatientRow> rows;
    // Collects every row; this form never stops early.
    searchPatients(namePattern, idPattern, [&](const PatientRow& row) {
        rows << row;
        return true;
    });
    return rows;
}

QList<ImageRecord> PatientDatabase::searchStudies(const QString& namePattern, const QString& idPattern,
                                                  const QDate& from, const QDate& to)
{
    QList<ImageRecord> studies;
    searchStudies(namePattern, idPattern, from, to, [&](const BrowserRow& row) {
        ImageRecord study;
        study.StudyUID = row.studyUid;
        study.FKeyPatID1 = row.patientId;
        study.LastName = row.lastName;
        study.FirstName = row.firstName;
        // Only the study and patient columns are filled; InstanceUID and the other image fields
        // stay empty.
        study.StudyDate = DatabaseValues::toDateTime(row.studyDate);
        study.Birthdate = row.birthdate;
        study.Sex = row.sex;
        studies << study;
        return true;
    });
    return studies;
}

QList<ImageRecord> PatientDatabase::imagesOfPatient(const QString& patientId, const QString& lastName,
                                                    const QString& firstName)
{
    // The names are folded here, so callers pass them as the list shows them.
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
    // Example: with 10,000 images, 300 dated after the cut-off and 5 without a date, the result is
    // 10,000 − 300 − 5 = 9,695, the number of rows imagesUpTo returns.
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

int PatientDatabase::countCleanupImages(CleanupRule rule, const QDate& cutoff)
{
    // A rule value not listed here falls through to the count of all images, as All does.
    switch (rule) {
    case CleanupRule::OlderThanRetention:
        return countImagesUpTo(cutoff);
    case CleanupRule::Archived:
        return countArchivedImages();
    case CleanupRule::NotArchived:
        return countUnarchivedImages();
    case CleanupRule::All:
        break;
    }
    return countAllImages();
}

// Keyset paging: each call resumes after the last candidate of the previous batch and never goes
// past lastRow. Rows registered after the run began are therefore left out, and no batch sorts or
// skips over earlier rows.
QList<CleanupCandidate> PatientDatabase::cleanupImages(CleanupRule rule, const QDate& cutoff,
                                                       const CleanupCandidate& after, qint64 lastRow, int limit)
{
    QSqlQuery q;
    switch (rule) {
    case CleanupRule::OlderThanRetention:
        // The key here is (StudyDate, rowid). After a candidate with rowid 41, the next batch
        // starts with rows of the same StudyDate whose rowid is above 41, then moves on to later
        // dates.
        q = run(sql::NextImagesUpTo, {DatabaseValues::midnight(cutoff), DatabaseValues::text(after.studyDate),
                                      after.row, lastRow, limit});
        break;
    case CleanupRule::Archived:
    case CleanupRule::NotArchived:
        // Archived images match as -1 and images not yet sent as 0, the two values the column
        // holds.
        q = run(sql::NextImagesArchivedAs, {rule == CleanupRule::Archived ? -1 : 0, after.row, lastRow, limit});
        break;
    case CleanupRule::All:
        q = run(sql::NextImages, {after.row, lastRow, limit});
        break;
    }
    // A rule that matches no case leaves q without a result, so next() is false and the batch is
    // empty.
    QList<CleanupCandidate> batch;
    while (q.next())
        batch << CleanupCandidate{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
    return batch;
}

// The deletions of one call commit together or not at all. BEGIN IMMEDIATE takes the write lock at
// once, so a lock conflict shows up before any delete rather than partway through.
void PatientDatabase::deleteImagesDurably(const QStringList& instanceUids)
{
    // The log is synced at this commit: after a power failure a deleted row
    // never comes back to name a file that is gone by then.
    run(QStringLiteral("PRAGMA synchronous = FULL"));
    try {
        run(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            for (const QString& uid : instanceUids)
                run(sql::DeleteImage, {DatabaseValues::text(uid)});
            run(QStringLiteral("COMMIT"));
        } catch (...) {
            // Run without run() so that a failing ROLLBACK cannot replace the original exception,
            // which is rethrown.
            QSqlQuery(QSqlDatabase::database(connectionName_, false)).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    } catch (...) {
        // On the failure path, synchronous is set back to NORMAL before the exception leaves.
        QSqlQuery(QSqlDatabase::database(connectionName_, false)).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        throw;
    }
    run(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

QStringList PatientDatabase::patientsWithoutImages(qint64 afterRow, qint64 toRow)
{
    // Patients in the rowid window (afterRow, toRow] that have no image, ordered by rowid, so a
    // caller can page through them up to lastPatientRow.
    QSqlQuery q = run(sql::PatientsWithoutImagesIn, {afterRow, toRow});
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

qint64 PatientDatabase::lastPatientRow()
{
    QSqlQuery q = run(sql::LastPatientRow);
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 PatientDatabase::lastImageRow()
{
    QSqlQuery q = run(sql::LastImageRow);
    return q.next() ? q.value(0).toLongLong() : 0;
}

QList<ImageRecord> PatientDatabase::studiesWithAccession(const QString& accessionNumber)
{
    // One row per distinct pair of accession number and study UID, so several images of one study
    // give a single row; only those two fields are filled.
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
