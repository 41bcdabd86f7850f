#pragma once

#include <QString>
#include <QStringList>

namespace station {

class PatientDatabase;

// Removing stored images for good (the image list's Delete key, the
// clean-up). The rows go first, in one transaction that is on the disk, and
// then the files: an interruption between the two leaves at worst files
// without a row, never a row whose file is gone. Before the rows go, their
// UIDs are written to a journal (AppFolder/ImageRemoval.journal); the next
// removal first finishes the files of journal UIDs that have no row, and only
// those, so no other file of the image store is ever touched.
class StoredImageRemoval {
public:
    struct Options {
        // A read-only DICOM file or thumbnail keeps the whole image, row and
        // files (the clean-up); otherwise read-only files go too.
        bool keepProtected = false;
        // The detector's raw file goes as well.
        bool withRawFile = false;
    };
    struct Outcome {
        QStringList removed;        // rows removed
        QStringList keptProtected;  // images left whole
        QStringList filesLeft;      // files that could not be deleted (in the journal for the next removal)
    };

    StoredImageRemoval(PatientDatabase& database, QString appFolder, QString imageStore);

    QString journalPath() const { return appFolder_ + QStringLiteral("/ImageRemoval.journal"); }

    // Throws StationError when the journal cannot be written or the rows
    // cannot be removed; then no row and no file is removed.
    Outcome remove(const QStringList& instanceUids, Options options);
    // The files of journal UIDs that have no row any more; returns the files
    // deleted. Throws StationError when the journal cannot be read or written.
    QStringList finishInterrupted();

private:
    struct Entry {
        QString uid;
        bool withRawFile = false;
    };
    QList<Entry> readJournal() const;
    void writeJournal(const QList<Entry>& entries) const;
    // Deletes the entry's files; the ones left go to *left.
    void removeFiles(const Entry& entry, QStringList* deleted, QStringList* left) const;

    PatientDatabase& db_;
    QString appFolder_;
    QString imageStore_;
};

}  // namespace station
