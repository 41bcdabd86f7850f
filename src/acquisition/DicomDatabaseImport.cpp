/*
 * Imports DICOM files the user picks into the image store and the database, each under the patient
 * the file names. A single file is stored and registered at once. Several files run one per timer
 * tick through importNext, and finish ends the run. storeFile reads the file, adds its patient,
 * writes the file into the store and queues its row in waiting_. registerStored flushes the
 * store's file system once for the whole queue and only then registers the queued rows, so a row
 * is written only after its file has been flushed.
 */
#include "acquisition/DicomDatabaseImport.h"

#include "core/DateTexts.h"
#include "core/ErrorGuard.h"
#include "core/UidPath.h"
#include "database/DatabaseValues.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImageList.h"

#include <QFile>
#include <QUuid>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace station {

namespace {

// The log source for every ErrorGuard in this file.
const QString kSource = QStringLiteral("MainForm ImportDicomToDatabase");

// A file with preamble and meta header is stored byte for byte: it keeps its
// transfer syntax, compressed pixel data included.
bool hasMetaHeader(const QString& path)
{
    // Part 10 layout: a 128-byte preamble, then the four bytes "DICM". A file shorter than 132
    // bytes reads fewer than four bytes there, so the comparison fails.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(128))
        return false;
    return file.read(4) == "DICM";
}

// Written under a temporary name and renamed; made durable with the next
// flush of the store, before any row names it. (QFile::copy would flush each
// file on its own, which makes a long import wait for the disk file by file.)
void copyReplacing(const QString& source, const QString& target)
{
    // The partial name is the target plus "." plus eight characters of a new UUID plus ".partial".
    // O_EXCL with O_NOFOLLOW refuses an existing name or a symbolic link at that path.
    const QByteArray partial = QFile::encodeName(target + QLatin1Char('.')
                                                 + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".partial"));
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool ok = out >= 0;
    while (ok) {
        // Copies up to 1 GiB (1 << 30 bytes) per call and loops until the call returns 0 at end of
        // file. An EINTR failure is retried, and any other failure stops the copy.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
        if (n == 0)
            break;
        ok = n > 0 || errno == EINTR;
    }
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    if (in >= 0)
        ::close(in);
    // The rename replaces any existing target in one step. On failure the partial file is removed
    // if it was created, and the target is left untouched.
    if (!ok || std::rename(partial.constData(), QFile::encodeName(target).constData()) != 0) {
        if (out >= 0)
            ::unlink(partial.constData());
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: ") + target);
    }
}

// Everything written to the store's file system reaches the disk: one
// flush for a whole batch of files instead of one per file.
void flushStore(const QString& folder)
{
    // syncfs flushes the whole file system the store folder lives on, not just the files written
    // by this import.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw StationError(StationError::DeviceIoError, QStringLiteral("Device I/O error: the image store cannot be flushed"));
}

// An empty or unparsable DICOM time yields an empty text instead of a time.
QString timeText(const QString& dicomTime)
{
    const QTime time = DatabaseValues::parseTime(dicomTime);
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

}  // namespace

DicomDatabaseImport::DicomDatabaseImport(const Settings& settings, const Logger& logger, PatientRecords& patients,
                                         ImageRecords& images, QObject* parent)
    : QObject(parent), settings_(settings), logger_(logger), patients_(patients), images_(images)
{
    // A repeating timer with interval 0 runs importNext once per pass of the event loop until
    // finish stops it.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &DicomDatabaseImport::importNext);
}

PatientRecord DicomDatabaseImport::patientOf(const ToolkitImage& image)
{
    PatientRecord record;
    record.PatientID = image.attribute(tag::PatientID);
    const QStringList name = image.attribute(tag::PatientName).split(QLatin1Char('^'));
    record.LastName = name.value(0);
    record.FirstName = name.value(1);
    record.BirthDate = image.attribute(tag::PatientBirthDate);
    const QString sex = image.attribute(tag::PatientSex);
    // An empty sex becomes a single blank; otherwise only the first character is kept, so "MALE"
    // becomes "M".
    record.Sex = sex.isEmpty() ? QStringLiteral(" ") : sex.left(1);
    record.AccessionNumber = image.attribute(tag::AccessionNumber);
    if (image.hasAttribute(tag::BodyPartExamined))
        record.BodyPart = image.attribute(tag::BodyPartExamined);
    return record;
}

bool DicomDatabaseImport::ImportDicomToDatabase(const FileSelection& selection)
{
    // Returns true for a single file even when its import fails; the failure is only logged.
    if (running() || selection.isEmpty())
        return false;
    if (!selection.multiSelect) {
        importFile(selection.path(0), false);
        return true;
    }
    // Counters and the queue are reset for each run, and running() is true from timer_.start()
    // until finish.
    selection_ = selection;
    next_ = 0;
    stored_ = 0;
    waiting_.clear();
    emit importStarted(selection_.count());
    timer_.start();
    return true;
}

void DicomDatabaseImport::cancel()
{
    if (running())
        finish(true);
}

void DicomDatabaseImport::importNext()
{
    if (next_ >= selection_.count()) {
        finish(false);
        return;
    }
    storeFile(selection_.path(next_), true);
    ++next_;
    // Rows are registered in batches: with 70 files, 32 are registered after file 32, another 32
    // after file 64, and the last 6 in finish.
    if (waiting_.size() >= FilesPerFlush)
        stored_ += registerStored();
    emit fileImported(next_, selection_.count());
    // The run ends in the same call that handles the last file, so the timer does not fire again
    // afterwards.
    if (next_ >= selection_.count())
        finish(false);
}

void DicomDatabaseImport::finish(bool cancelled)
{
    // Once: a Cancel pressed on the progress of the last file ends it too.
    if (!timer_.isActive())
        return;
    timer_.stop();
    // Registers whatever is still queued, which on a cancel includes files already stored before
    // Cancel was pressed.
    stored_ += registerStored();
    emit importFinished(stored_, selection_.count(), cancelled);
}

bool DicomDatabaseImport::importFile(const QString& path, bool fillPatientId)
{
    // Exactly one row must be registered, namely the row of this file.
    return storeFile(path, fillPatientId) && registerStored() == 1;
}

int DicomDatabaseImport::registerStored()
{
    if (waiting_.isEmpty())
        return 0;
    ErrorGuard guard(logger_, kSource);
    // The queue is emptied before the flush. If the flush fails, 0 is returned and the taken rows
    // are not registered by a later call.
    const QList<Stored> stored = std::exchange(waiting_, {});
    if (!guard.step([&] { flushStore(settings_.ImageStore); }))
        return 0;
    int registered = 0;
    // Each row is registered in its own step, so one failed row does not stop the rest.
    for (const Stored& s : stored)
        guard.step([&] {
            if (images_.RegisterImageData(s.record, s.instanceUid, s.studyDate, s.studyTime, s.studyUid, s.imageTime))
                ++registered;
        });
    return registered;
}

void DicomDatabaseImport::store(const QString& source, ToolkitImage& image, bool changed, const QString& target) const
{
    // A byte-for-byte copy is made only when the image was not edited and the source has a meta
    // header. Otherwise the toolkit writes the file anew.
    if (!changed && hasMetaHeader(source))
        copyReplacing(source, target);
    else
        image.writeDicom(target);
}

bool DicomDatabaseImport::storeFile(const QString& path, bool fillPatientId)
{
    ErrorGuard guard(logger_, kSource);
    ToolkitImageList list;
    ToolkitImage image;
    if (!guard.step([&] {
            list.read(path);
            image = list.item(1);
        }))
        return false;
    // The file's UID names the stored file: checked before anything is stored.
    QString target;
    // A UID that UidPath rejects throws inside the step, so the file is logged and skipped before
    // its patient is touched.
    if (!guard.step([&] { target = UidPath::fileIn(settings_.ImageStore, image.instanceUid(), QStringLiteral(".dcm")); }))
        return false;

    PatientRecord record = patientOf(image);
    bool added = false;
    // If the patient cannot be added, the file is not stored either.
    guard.step([&] { added = patients_.addPatientToDatabase(record); });
    if (!added)
        return false;

    const QString studyDate = DateTexts::shortDate(DatabaseValues::parseDate(image.attribute(tag::StudyDate)));
    const QString studyTime = timeText(image.attribute(tag::StudyTime));
    const QString imageTime = image.hasAttribute(tag::AcquisitionTime) ? timeText(image.attribute(tag::AcquisitionTime))
                              : image.hasAttribute(tag::ContentTime)   ? timeText(image.attribute(tag::ContentTime))
                                                                       : QString();
    bool changed = false;
    // The ID is filled in only when the file has none and its patient record has one. changed then
    // forces a rewrite instead of a copy.
    if (fillPatientId && image.patientId().isEmpty() && !record.PatientID.isEmpty()) {
        guard.step([&] { image.setAttribute(tag::PatientID, record.PatientID); });
        changed = true;
    }
    // The file first, its row after the next flush: a row must never name
    // a file that could not be written.
    if (!guard.step([&] { store(path, image, changed, target); }))
        return false;
    // The file is written at this point, but its row waits in the queue for the next
    // registerStored.
    waiting_.append({record, image.instanceUid(), studyDate, studyTime, image.studyUid(), imageTime});
    return true;
}

}  // namespace station
