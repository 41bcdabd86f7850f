#pragma once

#include "acquisition/FileSelection.h"
#include "core/Logger.h"
#include "core/Settings.h"
#include "database/ImageRecords.h"
#include "database/PatientRecord.h"
#include "database/PatientRecords.h"

#include <QObject>
#include <QTimer>

namespace station {

class ToolkitImage;

// DICOM files the user picks go straight into the image store and the
// database under the patients the files name, beside the current study,
// which stays as it is. Several files are imported one per turn of the event
// loop: the window repaints, the progress window advances and Cancel is
// honoured between two files. Failing steps are logged under
// "MainForm ImportDicomToDatabase" and the next file is imported.
class DicomDatabaseImport : public QObject {
    Q_OBJECT
public:
    DicomDatabaseImport(const Settings& settings, const Logger& logger, PatientRecords& patients, ImageRecords& images,
                        QObject* parent = nullptr);

    // The patient a file names: ID, last name up to the first "^" (the whole
    // name without one), the second component as first name, birth date,
    // the first letter of the sex (a blank without one), accession number,
    // body part.
    static PatientRecord patientOf(const ToolkitImage& image);

    // One file imports at once, without progress and as it is. Several run
    // from the event loop (importStarted, fileImported after each file,
    // importFinished), and a file without patient ID gets the ID its patient
    // was stored under. False while an import is under way.
    bool ImportDicomToDatabase(const FileSelection& selection);
    bool running() const { return timer_.isActive(); }

    // One file: true when it was stored and registered.
    bool importFile(const QString& path, bool fillPatientId);

    // Files stored before their rows are registered together: one flush of
    // the store to the disk covers them all.
    static constexpr int FilesPerFlush = 32;

public slots:
    // Stops before the next file; importFinished tells how far it came.
    void cancel();

signals:
    void importStarted(int total);
    void fileImported(int done, int total);
    void importFinished(int stored, int total, bool cancelled);

private:
    // A stored file whose row waits for the next flush.
    struct Stored {
        PatientRecord record;
        QString instanceUid, studyDate, studyTime, studyUid, imageTime;
    };

    void importNext();
    void finish(bool cancelled);
    // Reads, checks and stores one file, its patient included; its row waits.
    bool storeFile(const QString& path, bool fillPatientId);
    void store(const QString& source, ToolkitImage& image, bool changed, const QString& target) const;
    // Flushes the stored files to the disk, then registers their rows: a
    // row never names a file that could be lost. The rows registered.
    int registerStored();

    const Settings& settings_;
    const Logger& logger_;
    PatientRecords& patients_;
    ImageRecords& images_;
    QTimer timer_;
    FileSelection selection_;
    int next_ = 0;
    int stored_ = 0;
    QList<Stored> waiting_;
};

}  // namespace station
