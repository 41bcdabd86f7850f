#pragma once

#include "database/BrowserRow.h"
#include "database/CleanupRule.h"
#include "database/ImageRecord.h"
#include "database/PatientRow.h"
#include "database/SqliteRows.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace station {

// The shared connection to the patient and image database (AppFolder +
// "/local.mdb") and every statement the station runs on it, each with bound
// values. The connection opens lazily and is closed by the operations that
// say so; no statement runs while it is closed. Every statement commits on
// its own, so a written row survives a crash of the station right after it.
// A statement failure throws a StationError for the caller's guard;
// OpenPatientDatabase and ClosePatientDatabase never report,
// QueryPatientDatabase yields nothing.
//
// Like a pooled ODBC connection, the SQLite handle stays open between uses
// (reopening costs a write of the whole log into the file each time) unless
// the file was deleted or replaced meanwhile.
//
// Names match without regard to case, also beyond ASCII; LIKE patterns use
// "%" (any characters) and "_" (one character); a date compared with a point
// in time stands for its midnight.
class PatientDatabase {
public:
    explicit PatientDatabase(QString databasePath);
    ~PatientDatabase();
    PatientDatabase(const PatientDatabase&) = delete;
    PatientDatabase& operator=(const PatientDatabase&) = delete;

    const QString& databasePath() const { return path_; }
    bool isOpen() const;

    // Opens when closed. A missing file stays missing (it is never created
    // empty, which would hide the template from the next start).
    void OpenPatientDatabase() noexcept;
    void ClosePatientDatabase() noexcept;

    // Runs one reading statement of this catalogue; nothing on any failure.
    //   auto row = db.QueryPatientDatabase([&](PatientDatabase& d) { return d.patientById(id); });
    template <class Select>
    auto QueryPatientDatabase(Select&& select) noexcept -> std::optional<decltype(select(*this))>
    {
        try {
            return select(*this);
        } catch (...) {
            return std::nullopt;
        }
    }

    // Patients.
    int countPatients(const QString& patientId);
    QStringList findPatientIds(const QString& lastName, const QString& firstName, const QDate& birthdate);
    void insertPatient(const PatientRow& row);
    std::optional<PatientRow> patientById(const QString& patientId);
    // Overwrites the row stored under patientId (the ID may change as well).
    void updatePatient(const QString& patientId, const PatientRow& row);
    void deletePatient(const QString& patientId);
    QStringList patientsWithoutImages();

    // Images. A new image row is not archived; registering a UID again
    // replaces its row (one row per image file).
    int countImages(const QString& instanceUid);
    void insertImage(const ImageRecord& image);
    void assignImage(const QString& instanceUid, const QString& patientId);
    void markArchived(const QString& instanceUid);
    std::optional<int> archivedState(const QString& instanceUid);
    void deleteImage(const QString& instanceUid);

    // Browser. An empty ID pattern leaves the ID out; a study search without
    // both dates leaves the period out, with them it lists the studies from
    // the first date's midnight up to (without) the second's. Patients are
    // listed by name and ID, studies by name, ID and date. The visitors see
    // the rows one by one and return false to stop.
    QList<PatientRow> searchPatients(const QString& namePattern, const QString& idPattern = {});
    QList<ImageRecord> searchStudies(const QString& namePattern, const QString& idPattern = {},
                                     const QDate& from = {}, const QDate& to = {});
    void searchPatients(const QString& namePattern, const QString& idPattern,
                        const std::function<bool(const PatientRow&)>& visit);
    // The browser's rows of studies carry the study date as stored, so that a
    // list of thousands needs no date objects until its rows are shown.
    void searchStudies(const QString& namePattern, const QString& idPattern, const QDate& from, const QDate& to,
                       const std::function<bool(const BrowserRow&)>& visit);
    QList<ImageRecord> imagesOfPatient(const QString& patientId, const QString& lastName, const QString& firstName);
    QList<ImageRecord> imagesOfStudy(const QString& studyUid);

    // Clean-up: images with their patient's names, ordered by name, study
    // date and image time, and their numbers. The cut-off includes images
    // taken exactly at its midnight, not later that day.
    QList<ImageRecord> imagesUpTo(const QDate& cutoff);
    int countImagesUpTo(const QDate& cutoff);
    QList<ImageRecord> archivedImages();
    int countArchivedImages();
    QList<ImageRecord> unarchivedImages();
    int countUnarchivedImages();
    QList<ImageRecord> allImages();
    int countAllImages();
    // A clean-up run works through its rule's images in batches: the number
    // of them, and the next ones after a candidate (a default candidate
    // starts at the first) among the rows up to lastRow, the last image row
    // when the run began.
    int countCleanupImages(CleanupRule rule, const QDate& cutoff);
    QList<CleanupCandidate> cleanupImages(CleanupRule rule, const QDate& cutoff, const CleanupCandidate& after,
                                          qint64 lastRow, int limit);
    qint64 lastImageRow();
    // Removes the rows in one transaction that is on the disk, not only with
    // the operating system, when this returns: their files may go next.
    void deleteImagesDurably(const QStringList& instanceUids);
    // The patients without images among the patient rows (afterRow, toRow],
    // so that a long list of patients is looked through in parts.
    QStringList patientsWithoutImages(qint64 afterRow, qint64 toRow);
    qint64 lastPatientRow();

    // Worklist: the studies already registered under an accession number
    // (AccessionNumber and StudyUID filled).
    QList<ImageRecord> studiesWithAccession(const QString& accessionNumber);

private:
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    SqliteRows fastRows(const QString& sql, const QVariantList& values);
    int count(const QString& sql, const QVariantList& values = {});
    QList<ImageRecord> images(const QString& sql, const QVariantList& values = {});
    void foldUnfoldedNames();

    QString path_;
    QString connectionName_;
    bool open_ = false;
    quint64 fileDevice_ = 0;
    quint64 fileInode_ = 0;
};

}  // namespace station
