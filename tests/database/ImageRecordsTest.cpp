/*
 * Tests how image registration fills image rows from the current panel or from an imported
 * patient, and how strip reassignment moves images to the patient now in the panel. Each test sets
 * the panel of a PatientStation and registers images through s.images. Registration leaves the
 * connection closed, so the test reopens s.db before reading the rows back.
 */
#include "PatientStation.h"

#include <gtest/gtest.h>

using namespace station;
using test::Now;
using test::PatientStation;

TEST(ImageRegistration, FillsPlaceholdersAndReadsTheImagesDateAndTimeTexts)
{
    // Each case gives the date, study time and image time texts as an image brings them, with the
    // values the row must hold. A compact or dashed date is read; an empty or unreadable date
    // falls back to today's date. An unreadable study time gives midnight and an unreadable image
    // time a null time. The fraction in 093012.250 is dropped, giving 09:30:12. Only the last
    // case, with unreadable but non-empty times, writes to Error.log.
    const struct {
        const char* studyDate;
        const char* studyTime;
        const char* imageTime;
        QDateTime storedStudyDate;
        QTime storedImageTime;
        bool logged;
    } cases[] = {
        {"20240301", "093000", "093012.250", {{2024, 3, 1}, {9, 30}}, {9, 30, 12}, false},
        {"2024-03-01", "09:30:00", "09:30:12", {{2024, 3, 1}, {9, 30}}, {9, 30, 12}, false},
        {"", "101500", "1015", {Now.date(), {10, 15}}, {10, 15}, false},
        {"no date", "", "", {Now.date(), {0, 0}}, {}, false},
        {"20240301", "25:99", "noon", {{2024, 3, 1}, {0, 0}}, {}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A fresh station per case, so the log and the database start empty and earlier cases'
        // rows can't be counted.
        PatientStation s;
        s.setPanel({"Berg", "P-1", "Eva", "", "F", "", ""});
        const QString uid = QStringLiteral("1.2.%1").arg(++n);
        s.images.registerImage(uid, c.studyDate, c.studyTime, "1.2", c.imageTime);
        s.db->OpenPatientDatabase();
        const QList<ImageRecord> rows = s.db->imagesOfStudy("1.2");
        ASSERT_EQ(rows.size(), 1) << c.studyDate;
        const ImageRecord& r = rows.first();
        EXPECT_EQ(r.InstanceUID, uid);
        EXPECT_EQ(r.FKeyPatID1, "P-1");
        EXPECT_EQ(r.AccessionNumber, "000000000|000");
        // The panel's empty body part is stored as Unknown, and the empty accession as the
        // placeholder text.
        EXPECT_EQ(r.Bodypart, "Unknown");
        EXPECT_EQ(r.StudyDate, c.storedStudyDate) << c.studyDate;
        EXPECT_EQ(r.ImageTime, c.storedImageTime) << c.imageTime;
        EXPECT_EQ(r.Archived, 0);
        EXPECT_EQ(s.log("Error.log").contains("Mainform AddImages2Database"), c.logged) << c.studyTime;
    }
}

TEST(ImageRegistration, OfTheCurrentPatientClosesTheConnectionAndKeepsOneRowPerImage)
{
    PatientStation s;
    s.setPanel({"Berg", "P-1", "Eva", "", "F", "ACC-1", "Hand"});
    EXPECT_TRUE(s.images.registerImage("1.9", "20240301", "093000", "1.2", "093001"));
    // Registration closes the connection it used, so the next read has to reopen it.
    EXPECT_FALSE(s.db->isOpen());
    s.db->OpenPatientDatabase();
    s.db->markArchived("1.9");
    s.db->ClosePatientDatabase();
    // Registered again while another patient is current: the image stays
    // with its patient and keeps its archived mark.
    s.panel.setValue(PatientPanel::PatientID, "P-2");
    EXPECT_TRUE(s.images.registerImage("1.9", "20240301", "093000", "1.2", "093001"));
    s.db->OpenPatientDatabase();
    const QList<ImageRecord> rows = s.db->imagesOfStudy("1.2");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().FKeyPatID1, "P-1");
    // -1 is how a marked row reads back; the second registration did not reset it to 0.
    EXPECT_EQ(rows.first().Archived, -1);
    EXPECT_EQ(rows.first().AccessionNumber, "ACC-1");
    EXPECT_EQ(rows.first().Bodypart, "Hand");
}

TEST(ImportedImageRegistration, UsesTheImagesOwnPatientAndSkipsARegisteredImage)
{
    PatientStation s;
    s.setPanel({"Current", "CUR", "Patient"});
    PatientRecord imported = test::importedPatient("D'A-7", "D'Angelo", "Luca", "", "M", "Knee", "A'7");
    EXPECT_TRUE(s.images.RegisterImageData(imported, "2.5", "20231224", "080000", "2.1", "080005"));
    // Changing the imported patient's ID and study date for the same instance UID shows the second
    // call is skipped: the row keeps D'A-7 and 24 December, and nothing is logged.
    imported.PatientID = "OTHER";
    EXPECT_TRUE(s.images.RegisterImageData(imported, "2.5", "20231225", "080000", "2.1", "080005"));
    EXPECT_FALSE(s.db->isOpen());
    s.db->OpenPatientDatabase();
    const QList<ImageRecord> rows = s.db->imagesOfStudy("2.1");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().FKeyPatID1, "D'A-7");
    EXPECT_EQ(rows.first().AccessionNumber, "A'7");
    EXPECT_EQ(rows.first().Bodypart, "Knee");
    EXPECT_EQ(rows.first().StudyDate, QDateTime(QDate(2023, 12, 24), QTime(8, 0)));
    EXPECT_TRUE(s.log("Error.log").isEmpty());
}

TEST(StripReassignment, GivesEveryRemainingStripImageThePatientNowInThePanel)
{
    PatientStation s;
    s.db->insertPatient({"P-2", "Ek", "Ida", {1990, 1, 1}, "F"});
    s.setPanel({"Berg", "OLD", "Eva"});
    for (const char* uid : {"3.1", "3.2", "3.3"})
        s.images.registerImage(uid, "20240301", "093000", "3.0", "093000");
    // Strip entries are built as store folder + instance UID + ".dcm", the form from which
    // reassignment finds each image row.
    s.context().settings.ImageStore = s.path("station/dcmImg/");
    const QString store = s.context().settings.ImageStore;
    QStringList strip;
    // The window's strip is replaced by a lambda over the local list, so the test can change what
    // the strip holds between calls.
    s.window.stripImagePaths = [&strip] { return strip; };

    s.panel.setValue(PatientPanel::PatientID, "P-2");
    s.images.ApplyCurrentPatientSettingsToImages();  // the strip is empty: nothing changes
    // The thumbnail of 3.2 was removed from the strip.
    strip = {store + "3.1.dcm", store + "3.3.dcm"};
    s.images.ApplyCurrentPatientSettingsToImages();
    s.db->OpenPatientDatabase();
    QStringList owners;
    for (const ImageRecord& r : s.db->allImages())
        owners << r.InstanceUID + "=" + r.FKeyPatID1;
    owners.sort();
    // 3.2, left out of the strip, keeps OLD; 3.1 and 3.3 move to P-2, and the study's patient
    // follows the panel.
    EXPECT_EQ(owners, (QStringList{"3.1=P-2", "3.2=OLD", "3.3=P-2"}));
    EXPECT_EQ(s.study.Patient.PatientID, "P-2");
}
