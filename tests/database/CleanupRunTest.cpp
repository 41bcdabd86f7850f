/*
 * Checks CleanupRun and StoredImageRemoval on a station whose images have rows and files. A run
 * counts the images its rule selects and deletes them in slices. It can optionally remove patients
 * left without images, and it signals each step. The checks cover the age cut-off, cancelling
 * mid-run, read-only files, a failed count, and finishing an interrupted removal from its journal.
 */
#include "CleanupStation.h"

#include "database/CleanupRun.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace station;
using test::CleanupStation;

namespace {
// Runs the clean-up as the dialog's timer does and records what it announces.
struct RecordedRun {
    // Declared before db, so it is constructed first in the initialiser list. events holds the
    // announced steps in the order they came.
    CleanupRun run;
    PatientDatabase& db;
    QStringList events;

    // Each signal appends a short text, so one list comparison checks both which steps ran and
    // their order.
    RecordedRun(CleanupStation& s) : run(*s.db, s.removal, s.context().logger), db(*s.db)
    {
        QObject::connect(&run, &CleanupRun::counted, [this](int n) { events << QStringLiteral("counted %1").arg(n); });
        QObject::connect(&run, &CleanupRun::imagesDeleted,
                         [this](int n) { events << QStringLiteral("deleted %1").arg(n); });
        QObject::connect(&run, &CleanupRun::deletingPatientsWithoutImages, [this] { events << "patients"; });
        QObject::connect(&run, &CleanupRun::selectionFailed, [this] { events << "failed"; });
        QObject::connect(&run, &CleanupRun::finished, [this] { events << "finished"; });
    }

    // The spy exists before start, so a finished signal emitted after start cannot be missed.
    QStringList start(CleanupRule rule, const QDate& cutoff = {}, bool patients = false)
    {
        events.clear();
        QSignalSpy finished(&run, &CleanupRun::finished);
        run.start(rule, cutoff, patients);
        // The run may already have ended inside start; waiting only while it runs avoids a
        // pointless timeout.
        if (run.isRunning()) {
            EXPECT_TRUE(finished.wait(20000));
        }
        // The run closes the connection when it ends, as the dialog's does.
        db.OpenPatientDatabase();
        return events;
    }
};
}  // namespace

TEST(CleanupRun, AgeRuleDeletesUpToMidnightOfTheCutoffDayRowsAndFiles)
{
    CleanupStation s;
    // StudyDelete = 3 weeks on 22 March: the cut-off is 1 March.
    const QDate cutoff = CleanupRun::cutoffFor(QDate(2024, 3, 22), 3);
    ASSERT_EQ(cutoff, QDate(2024, 3, 1));
    // Relative to the 1 March cut-off: one second before midnight and exactly midnight are both
    // deleted, while one second after is kept. That gives the count of 2.
    s.addImage("1.1", "P-1", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    s.addImage("1.2", "P-1", QDateTime(cutoff, QTime(0, 0)));
    s.addImage("1.3", "P-1", QDateTime(cutoff, QTime(0, 0, 1)));
    s.addImage("1.4", "P-2", QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    s.addImage("1.5", "P-2", QDateTime());  // no study date: never older than anything
    RecordedRun r(s);
    EXPECT_EQ(r.start(CleanupRule::OlderThanRetention, cutoff),
              (QStringList{"counted 2", "deleted 2", "finished"}));
    EXPECT_EQ(s.db->countAllImages(), 3);
    EXPECT_EQ(s.filesOf("1.1"), "---");
    EXPECT_EQ(s.filesOf("1.2"), "---");
    EXPECT_EQ(s.filesOf("1.3"), "djr");
    // A completed run leaves no removal journal behind.
    EXPECT_FALSE(QFile::exists(s.removal.journalPath()));
    // Nothing left to delete: no deletion step at all.
    EXPECT_EQ(r.start(CleanupRule::OlderThanRetention, cutoff, true), (QStringList{"counted 0", "patients", "finished"}));
}

TEST(CleanupRun, CancelAfterTheThirdOfTenStopsThereAndTheNextRunDeletesTheRest)
{
    CleanupStation s;
    s.db->insertPatient(PatientRow{"P-1", "Berg", "Eva", {1970, 1, 2}, "F"});
    s.db->insertPatient(PatientRow{"P-2", "Lund", "Ola", {1970, 1, 2}, "M"});
    for (int i = 1; i <= 10; ++i)
        s.addImage(QStringLiteral("2.%1").arg(i), "P-1", QDateTime(QDate(2024, 1, i), QTime(8, 0)), true);
    RecordedRun r(s);
    // One image per slice, so progressed reports the running total after every single deletion.
    r.run.maxImagesPerSlice = 1;
    QList<int> progress;
    bool cancelAtThree = true;
    QObject::connect(&r.run, &CleanupRun::progressed, [&](int n) {
        progress << n;
        if (n == 3 && cancelAtThree)
            r.run.cancel();
    });
    // The cancel stops the deletions after the third, but the patients step and finished still
    // follow.
    EXPECT_EQ(r.start(CleanupRule::Archived, {}, true),
              (QStringList{"counted 10", "deleted 3", "patients", "finished"}));
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));
    EXPECT_EQ(s.db->countArchivedImages(), 7);
    EXPECT_EQ(s.filesOf("2.3"), "---");
    EXPECT_EQ(s.filesOf("2.4"), "djr");
    // The patient without images went; the one with images stays.
    EXPECT_EQ(s.db->countPatients("P-2"), 0);
    EXPECT_EQ(s.db->countPatients("P-1"), 1);

    progress.clear();
    cancelAtThree = false;
    // Without the patients flag there is no patients step. The progress count starts again from
    // zero in the new run.
    EXPECT_EQ(r.start(CleanupRule::Archived), (QStringList{"counted 7", "deleted 7", "finished"}));
    EXPECT_EQ(progress.last(), 7);
    EXPECT_EQ(s.db->countAllImages(), 0);
}

TEST(CleanupRun, KeepsAReadOnlyImageWholeAndLeavesUnrelatedFilesAlone)
{
    CleanupStation s;
    s.addImage("3.1", "P-1", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    s.addImage("3.2", "P-1", QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
    s.addImage("3.3", "P-1", QDateTime(QDate(2024, 1, 3), QTime(8, 0)));
    // The DICOM file of 3.2 keeps only read permission. The run keeps all three files and the row
    // of that image.
    QFile::setPermissions(s.files("3.2").dicomFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // An unregistered image and a file of another kind in the store.
    s.writeFile("dcmImg/9.9.dcm", "not registered");
    s.writeFile("dcmImg/notes.txt", "keep");
    RecordedRun r(s);
    EXPECT_EQ(r.start(CleanupRule::All), (QStringList{"counted 3", "deleted 2", "finished"}));
    EXPECT_EQ(s.filesOf("3.2"), "djr");
    EXPECT_EQ(s.db->countImages("3.2"), 1);
    EXPECT_EQ(s.filesOf("3.1"), "---");
    EXPECT_TRUE(QFile::exists(s.store + "9.9.dcm"));
    EXPECT_TRUE(QFile::exists(s.store + "notes.txt"));
}

TEST(CleanupRun, ACountThatFailsIsReportedAndThePatientsStepStillRuns)
{
    CleanupStation s;
    s.db->insertPatient(PatientRow{"P-1", "Berg", "Eva", {1970, 1, 2}, "F"});
    s.db->ClosePatientDatabase();
    QFile::remove(s.db->databasePath());
    RecordedRun r(s);
    EXPECT_EQ(r.start(CleanupRule::All, {}, true), (QStringList{"failed", "patients", "finished"}));
    EXPECT_TRUE(s.readFile("Logs/Error.log").contains("CleanUpForm DeleteTimer"));
    EXPECT_TRUE(s.readFile("Logs/Error.log").contains("MainForm DeletePatientsWithoutImages"));
}

TEST(ImageRemoval, FinishesTheFilesOfAnInterruptedRemovalAndNothingElse)
{
    CleanupStation s;
    s.addImage("4.1", "P-1", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    s.addImage("4.2", "P-1", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    s.addImage("4.3", "P-1", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    // Interrupted after the rows of 4.1 and 4.2 went: a journal names them
    // and 4.3, whose row was never removed.
    s.db->deleteImagesDurably({"4.1", "4.2"});
    QFile::remove(s.files("4.2").dicomFile());
    // Each line names a UID, followed by "raw" when its raw file goes too. The last line is not a
    // valid UID and must not lead to any deletion. 4.3 still has its row, so nothing of it is
    // deleted.
    s.writeFile("ImageRemoval.journal", "4.1 raw\n4.2\n4.3 raw\n../../etc raw\n");
    // A link in the store goes itself; what it points to stays.
    QFile::remove(s.files("4.1").thumbnail());
    // The thumbnail of 4.1 becomes a symbolic link to the DICOM file of 4.3.
    QFile::link(s.files("4.3").dicomFile(), s.files("4.1").thumbnail());
    const QStringList deleted = s.removal.finishInterrupted();
    EXPECT_EQ(deleted.size(), 4);  // 4.1: three files; 4.2: its thumbnail (no raw file named for it)
    EXPECT_EQ(s.filesOf("4.1"), "---");
    EXPECT_EQ(s.filesOf("4.2"), "--r");
    EXPECT_EQ(s.filesOf("4.3"), "djr");
    EXPECT_FALSE(QFile::exists(s.removal.journalPath()));

    // The image list's removal takes read-only files too, but no raw file.
    QFile::setPermissions(s.files("4.3").thumbnail(), QFileDevice::ReadOwner);
    // outcome.removed lists each UID whose row and files went.
    const StoredImageRemoval::Outcome outcome = s.removal.remove({"4.3"}, {});
    EXPECT_EQ(outcome.removed, QStringList{"4.3"});
    EXPECT_EQ(s.filesOf("4.3"), "--r");
    EXPECT_EQ(s.db->countImages("4.3"), 0);
}
