/*
 * Gives database tests a temporary station with a working patient database and two helpers for
 * image rows. The constructor copies the built template to the station's template path and lets
 * the folders create local.mdb from it. It then opens a PatientDatabase on that file, and tests
 * use the public db member directly.
 */
#pragma once

#include "database/ImageRecord.h"
#include "database/PatientDatabase.h"
#include "support/TestStation.h"

#include <QFile>
#include <memory>

namespace station::test {

// A temporary station whose "local.mdb" is a copy of the template the build
// generated, with the shared connection on it.
class DatabaseStation : public TestStation {
public:
    DatabaseStation()
    {
        // The template must be in place before ensurePatientDatabase runs, because without it the
        // station gets no database file at all.
        QFile::copy(builtStationFolder() + QStringLiteral("/defaultlocal.mdb"),
                    context().folders.patientDatabaseTemplate());
        context().folders.ensurePatientDatabase();
        db = std::make_unique<PatientDatabase>(context().folders.patientDatabase());
        db->OpenPatientDatabase();
    }

    std::unique_ptr<PatientDatabase> db;
};

// Builds an image row with a fixed accession number and body part, so tests vary only identity,
// patient, study and times; imageTime defaults to noon.
inline ImageRecord image(const QString& uid, const QString& patientId, const QString& studyUid,
                         const QDateTime& studyDate, const QTime& imageTime = QTime(12, 0))
{
    ImageRecord r;
    r.InstanceUID = uid;
    r.FKeyPatID1 = patientId;
    r.StudyUID = studyUid;
    r.AccessionNumber = QStringLiteral("000000000|000");
    r.Bodypart = QStringLiteral("Chest");
    r.StudyDate = studyDate;
    r.ImageTime = imageTime;
    return r;
}

inline QStringList uids(const QList<ImageRecord>& images)
{
    QStringList result;
    for (const ImageRecord& i : images)
        result << i.InstanceUID;
    return result;
}

}  // namespace station::test
