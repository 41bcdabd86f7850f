/*
 * Runs a clean-up as a chain of zero-delay timer slices on the owning thread. start counts the
 * rule's images and notes the last image row. deleteNextBatch then selects and removes batch after
 * batch, each continuing after the previous batch's last candidate. endDeletion reports the result
 * and hands over to the patients step, which walks fixed row ranges up to the last patient row.
 * finish closes the database that start opened and emits finished. Each ErrorGuard step reports a
 * failure as false, and the run then moves on to its next stage instead of stopping.
 */
#include "database/CleanupRun.h"

#include "core/ErrorGuard.h"
#include "core/Logger.h"
#include "core/StationError.h"
#include "database/PatientDatabase.h"
#include "database/StoredImageRemoval.h"

#include <QElapsedTimer>
#include <QTimer>

namespace station {

const QString CleanupRun::Source = QStringLiteral("CleanUpForm DeleteTimer");
const QString CleanupRun::PatientsSource = QStringLiteral("MainForm DeletePatientsWithoutImages");

namespace {
// A slice this long keeps the dialog answering at once.
constexpr qint64 SliceMilliseconds = 40;
}  // namespace

CleanupRun::CleanupRun(PatientDatabase& database, StoredImageRemoval& removal, const Logger& logger, QObject* parent)
    : QObject(parent), db_(database), removal_(removal), logger_(logger)
{
}

void CleanupRun::start(CleanupRule rule, const QDate& cutoff, bool deletePatientsWithoutImages)
{
    // A second start during a run is ignored, so the state below is never reset mid-run.
    if (running_)
        return;
    rule_ = rule;
    cutoff_ = cutoff;
    withPatients_ = deletePatientsWithoutImages;
    running_ = true;
    cancelRequested_ = false;
    position_ = {};
    handled_ = 0;
    deleted_ = 0;
    // The first batch holds 16 images, or maxImagesPerSlice if that is smaller, and never fewer
    // than 1; with the default 500 it can grow 16, 32, 64, 128, 256, 500.
    batchSize_ = std::min(16, std::max(1, maxImagesPerSlice));
    ErrorGuard guard(logger_, Source);
    // Every path from here ends in finish, which closes it again.
    db_.OpenPatientDatabase();
    // A failure to finish an interrupted removal is left to the guard and does not stop the run.
    guard.step([&] {
        const QStringList finished = removal_.finishInterrupted();
        if (!finished.isEmpty())
            logger_.logError(StationError::Explanatory,
                             QStringLiteral("Deleted %1 files of images whose removal was interrupted").arg(finished.size()),
                             Source);
    });
    int count = 0;
    if (!guard.step([&] {
            count = db_.countCleanupImages(rule_, cutoff_);
            lastImageRow_ = db_.lastImageRow();
        })) {
        // A failed count skips the deletion entirely, but the patients step still runs.
        emit selectionFailed();
        startPatientsStep();
        return;
    }
    emit counted(count);
    if (count == 0) {
        startPatientsStep();
        return;
    }
    // Deferred to the next event-loop turn, so the dialog can show the count first.
    QTimer::singleShot(0, this, &CleanupRun::deleteNextBatch);
}

void CleanupRun::deleteNextBatch()
{
    // Cancel is checked only here, between batches; a batch in progress completes.
    if (cancelRequested_) {
        endDeletion(false);
        return;
    }
    ErrorGuard guard(logger_, Source);
    QList<CleanupCandidate> batch;
    // The selection continues after position_, the last candidate of the previous batch, and stops
    // at the row noted in start.
    if (!guard.step([&] { batch = db_.cleanupImages(rule_, cutoff_, position_, lastImageRow_, batchSize_); })) {
        endDeletion(true);
        return;
    }
    // An empty batch means the rule selects nothing more.
    if (batch.isEmpty()) {
        endDeletion(false);
        return;
    }
    // Only the removal is timed, not the selection. Against 40 ms, a batch of 64 removed in 15 ms
    // grows to 128, one taking 50 ms shrinks to 32, and one taking 20 to 40 ms keeps its size.
    QElapsedTimer slice;
    slice.start();
    // Advanced before the removal, so a batch whose removal fails is passed over rather than
    // selected again.
    position_ = batch.last();
    QStringList uids;
    for (const CleanupCandidate& c : batch)
        uids << c.instanceUid;
    // A batch that fails as a whole (its rows stay) is skipped like a failed image.
    guard.step([&] {
        const StoredImageRemoval::Outcome outcome = removal_.remove(uids, {true, true});
        // deleted_ counts only images actually removed, while handled_ counts every selected
        // image; the two differ when removals fail.
        deleted_ += int(outcome.removed.size());
        for (const QString& file : outcome.filesLeft)
            logger_.logError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: ") + file,
                             Source);
    });
    handled_ += int(batch.size());
    emit progressed(handled_);
    // Batches grow while they are quick and shrink when they are not.
    if (slice.elapsed() < SliceMilliseconds / 2)
        batchSize_ = std::min(batchSize_ * 2, std::max(1, maxImagesPerSlice));
    else if (slice.elapsed() > SliceMilliseconds)
        batchSize_ = std::max(1, batchSize_ / 2);
    QTimer::singleShot(0, this, &CleanupRun::deleteNextBatch);
}

// selectionFailed is true when the latest selection threw. The deleted count is still emitted if
// an earlier batch was handled, and the patients step follows in every case.
void CleanupRun::endDeletion(bool selectionFailed)
{
    // Without a single selection there is nothing to report as deleted.
    if (!(selectionFailed && handled_ == 0))
        emit imagesDeleted(deleted_);
    if (selectionFailed)
        emit this->selectionFailed();
    startPatientsStep();
}

void CleanupRun::startPatientsStep()
{
    if (!withPatients_) {
        finish();
        return;
    }
    emit deletingPatientsWithoutImages();
    // The walk starts at row 0 and ends once it reaches the last patient row read below.
    patientRow_ = 0;
    ErrorGuard guard(logger_, PatientsSource);
    if (!guard.step([&] { lastPatientRow_ = db_.lastPatientRow(); })) {
        finish();
        return;
    }
    QTimer::singleShot(0, this, &CleanupRun::deleteNextPatients);
}

void CleanupRun::deleteNextPatients()
{
    ErrorGuard guard(logger_, PatientsSource);
    const bool ok = guard.step([&] {
        // Each slice covers patientRowsPerSlice row numbers, not that many patients. With 5000 and
        // a last row of 12000, slices start at 0, 5000 and 10000, and the walk ends when
        // patientRow_ reaches 15000.
        const qint64 to = patientRow_ + patientRowsPerSlice;
        for (const QString& id : db_.patientsWithoutImages(patientRow_, to))
            db_.deletePatient(id);
        patientRow_ = to;
    });
    // A failed slice ends the step at once.
    if (ok && patientRow_ < lastPatientRow_) {
        QTimer::singleShot(0, this, &CleanupRun::deleteNextPatients);
        return;
    }
    finish();
}

void CleanupRun::finish()
{
    db_.ClosePatientDatabase();
    // running_ falls only here, so a new start is accepted only once the run has finished.
    running_ = false;
    emit finished();
}

}  // namespace station
