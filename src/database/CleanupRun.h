#pragma once

#include "database/CleanupRule.h"

#include <QDate>
#include <QObject>
#include <QStringList>

namespace station {

class Logger;
class PatientDatabase;
class StoredImageRemoval;

// One run of the clean-up: the rule's count, its images deleted batch by
// batch (rows first, then files, see StoredImageRemoval), then on request the
// patients left without images. It first finishes the files of a removal
// that an interruption left.
//
// The run shares the station's one database connection and works on the
// window's thread in slices: each batch is one turn of the event loop (a zero
// timer), sized to take a few tens of milliseconds, so the dialog repaints,
// its Cancel is noticed between batches and the inbox watcher may register
// images in between, but never at the same time. A thread of its own would
// need a second writer on the file and locking against the watcher for no
// gain: the work is bounded by the disk, not by the processor.
class CleanupRun : public QObject {
    Q_OBJECT
public:
    // "CleanUpForm DeleteTimer", "MainForm DeletePatientsWithoutImages".
    static const QString Source;
    static const QString PatientsSource;

    CleanupRun(PatientDatabase& database, StoredImageRemoval& removal, const Logger& logger,
               QObject* parent = nullptr);

    // The largest batch; a batch grows up to it while a slice stays short.
    int maxImagesPerSlice = 500;
    int patientRowsPerSlice = 5000;

    // The cut-off of the age rule on a day: "StudyDelete" weeks back.
    static QDate cutoffFor(const QDate& today, int studyDeleteWeeks) { return today.addDays(-7 * qint64(studyDeleteWeeks)); }

    void start(CleanupRule rule, const QDate& cutoff, bool deletePatientsWithoutImages);
    // Stops the deletion before the next batch; the patients step still runs.
    void cancel() { cancelRequested_ = true; }
    bool isRunning() const { return running_; }
    bool cancelRequested() const { return cancelRequested_; }
    int deletedImages() const { return deleted_; }

signals:
    // The number of images the rule selects; 0 means nothing is deleted.
    void counted(int images);
    // Images handled so far, deleted or not.
    void progressed(int images);
    void imagesDeleted(int images);
    void deletingPatientsWithoutImages();
    // The count or the selection failed (logged).
    void selectionFailed();
    void finished();

private:
    void deleteNextBatch();
    void endDeletion(bool selectionFailed);
    void startPatientsStep();
    void deleteNextPatients();
    void finish();

    PatientDatabase& db_;
    StoredImageRemoval& removal_;
    const Logger& logger_;
    CleanupRule rule_ = CleanupRule::OlderThanRetention;
    QDate cutoff_;
    bool withPatients_ = false;
    bool running_ = false;
    bool cancelRequested_ = false;
    CleanupCandidate position_;
    qint64 lastImageRow_ = 0;
    int batchSize_ = 1;
    int handled_ = 0;
    int deleted_ = 0;
    qint64 patientRow_ = 0;
    qint64 lastPatientRow_ = 0;
};

}  // namespace station
