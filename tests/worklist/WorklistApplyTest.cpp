/*
 * Tests how a worklist entry is applied at the station. The fixture starts an emergency study of
 * two images and records when the strip is cleared. In the new-patient tests, the fixed entry
 * fills the patient panel, a fresh series is started, and the study is either joined to one
 * already stored under the same accession number or started new. Without a stored study, the study
 * UIDs are left empty. In assignment mode the running study, series and image count are kept, and
 * its stored images are moved to the chosen patient. The fixed clock makes the study date and time
 * predictable.
 */
#include "database/PatientStation.h"
#include "worklist/WorklistApply.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace station;
using test::Now;

namespace {
WorklistEntry entry(const QString& accession)
{
    WorklistEntry e;
    e.time = "09:30:00";
    // The name contains an acute accent, not an apostrophe, so the tests can check it is stored
    // unchanged.
    e.lastName = "O´Brien";
    e.firstName = "Sean";
    e.middleName = "Patrick";
    e.birthDate = "04.03.1980";
    e.patientId = "P-42";
    e.sex = "M";
    e.accessionNumber = accession;
    e.bodyPart = "";
    e.studyDescription = "Thorax pa";
    return e;
}

// A station whose current study holds images and whose strip shows them.
struct ApplyStation : test::PatientStation {
    // Applies entries to the fixture's own records, images, panel, study and database, so each
    // test can read every effect back.
    WorklistApply apply{records, images, panel, study, *db, context().logger, context().identity};
    QStringList strip;

    ApplyStation()
    {
        apply.clock = [] { return Now; };
        // The end of a study is what clears the strip, so it is logged in calls.
        QObject::connect(&records, &PatientRecords::studyEnded, [this] { calls << "strip cleared"; });
        window.stripImagePaths = [this] { return strip; };
        setPanel({"EMERGENCY", "000-000-000", "EMERGENCY", "07.03.2024", "O", "", "", "EMERGENCY"});
        // The running study started ten minutes before the fixed clock and already holds two
        // images.
        study.startStudy("1.2.3.9", "1.2.3.9.1", Now.addSecs(-600));
        study.ImageNumber = 2;
    }
    void storeImage(const QString& uid, const QString& patientId, const QString& studyUid, const QString& accession)
    {
        ImageRecord r = test::image(uid, patientId, studyUid, Now);
        r.AccessionNumber = accession;
        // The database is opened before each insert so the image row is written.
        db->OpenPatientDatabase();
        db->insertImage(r);
    }
};
}  // namespace

TEST(WorklistApply, AStoredStudyUnderTheAccessionNumberIsJoinedOrLeftForANewOne)
{
    for (const auto choice : {WorklistApply::StudyChoice::JoinStored, WorklistApply::StudyChoice::StartNew}) {
        ApplyStation s;
        s.storeImage("1.5.1", "P-42", "1.5", "ACC-7");
        // The stored image's accession number ACC-7 leads back to its study UID 1.5.
        const QString stored = s.apply.storedStudyFor("ACC-7");
        EXPECT_EQ(stored, "1.5");
        QSignalSpy applied(&s.apply, &WorklistApply::patientApplied);
        s.apply.apply(entry("ACC-7"), WorklistApply::Mode::NewPatient, choice, stored);

        EXPECT_EQ(s.panelValues(),
                  (QStringList{"O´Brien", "P-42", "Sean", "04.03.1980", "M", "ACC-7", "", "Thorax pa"}));
        EXPECT_TRUE(s.calls.contains("strip cleared"));
        if (choice == WorklistApply::StudyChoice::JoinStored)
            EXPECT_EQ(s.study.StudyInstanceUID, "1.5");
        else
            EXPECT_TRUE(s.study.StudyInstanceUID != "1.5" && s.study.StudyInstanceUID.startsWith("2.25."));
        EXPECT_TRUE(s.study.SeriesInstanceUID.startsWith("2.25."));
        // Study and series take their date and time from the fixed clock, and the image count
        // restarts at 0.
        EXPECT_EQ(s.study.StudyDate + s.study.StudyTime, "20240307143012");
        EXPECT_EQ(s.study.SeriesDate + s.study.SeriesTime, "20240307143012");
        EXPECT_EQ(s.study.ImageNumber, 0);
        ASSERT_EQ(applied.count(), 1);
        EXPECT_TRUE(applied.first().first().toString().endsWith(" - P-42, O´Brien / Sean"));
        // The patient is stored, its apostrophe-free name with it.
        s.db->OpenPatientDatabase();
        const auto row = s.db->patientById("P-42");
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->LastName, "O´Brien");
    }
}

TEST(WorklistApply, WithoutAStoredStudyTheNextImageStartsANewStudy)
{
    ApplyStation s;
    s.storeImage("1.5.1", "P-1", "1.5", "OTHER");
    // A blank accession number finds nothing, and neither does one that only other images lack.
    EXPECT_EQ(s.apply.storedStudyFor(""), "");
    EXPECT_EQ(s.apply.storedStudyFor("ACC-7"), "");
    // StudyChoice None leaves both UIDs empty, so the next image starts a new study.
    s.apply.apply(entry(""), WorklistApply::Mode::NewPatient, WorklistApply::StudyChoice::None);
    EXPECT_TRUE(s.study.StudyInstanceUID.isEmpty());
    EXPECT_TRUE(s.study.SeriesInstanceUID.isEmpty());
    EXPECT_EQ(s.panel.value(PatientPanel::PatientID), "P-42");
}

TEST(WorklistApply, AssignmentKeepsTheStudyAndGivesItsImagesTheChosenPatient)
{
    ApplyStation s;
    s.storeImage("1.2.3.9.1.1", "000-000-000", "1.2.3.9", "000000000|000");
    s.storeImage("1.2.3.9.1.2", "000-000-000", "1.2.3.9", "000000000|000");
    // The strip shows the two images stored for the running emergency study.
    s.strip = {s.context().settings.ImageStore + "1.2.3.9.1.1.dcm", s.context().settings.ImageStore + "1.2.3.9.1.2.dcm"};
    s.apply.apply(entry(""), WorklistApply::Mode::Assignment, WorklistApply::StudyChoice::None);

    // Assignment keeps the running study, so no study ends and the strip stays.
    EXPECT_FALSE(s.calls.contains("strip cleared"));
    EXPECT_EQ(s.study.StudyInstanceUID, "1.2.3.9");
    EXPECT_EQ(s.study.SeriesInstanceUID, "1.2.3.9.1");
    EXPECT_EQ(s.study.ImageNumber, 2);
    EXPECT_EQ(s.panel.value(PatientPanel::LastName), "O´Brien");
    s.db->OpenPatientDatabase();
    // Every image of the study now points at the entry's patient ID instead of the emergency one.
    for (const ImageRecord& image : s.db->imagesOfStudy("1.2.3.9"))
        EXPECT_EQ(image.FKeyPatID1, "P-42") << image.InstanceUID.toStdString();
}
