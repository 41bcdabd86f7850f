/*
 * Tests how DicomImageUpdate writes the patient panel, the current study, the configured tag list
 * and the on-screen viewing state into DICOM images. The Update fixture wires one PatientRecords
 * and one DicomImageUpdate to a shared panel, study and tag list. It also sets the current study
 * UID, which decides which images count as the current study's. Each test sets the screen and
 * currentImage callbacks: screen returns a Screen of a flag, an image and a comment, and
 * currentImage supplies the image to update when none is passed.
 */
#include "core/DateTexts.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "database/PatientDatabase.h"
#include "database/PatientRecords.h"
#include "support/TestStation.h"
#include "viewing/DicomImageUpdate.h"

#include <gtest/gtest.h>

using namespace station;

namespace {

struct Update {
    test::TestStation station;
    StationContext& ctx = station.context();
    PatientDatabase db{station.path("station/none.mdb")};
    PatientPanel panel;
    CurrentStudy study;
    PatientRecords patients{ctx, db, panel, study};
    DicomTagList tags;
    DicomImageUpdate update{ctx, patients, study, tags};

    Update()
    {
        panel.setValue(PatientPanel::LastName, "Lindqvist");
        panel.setValue(PatientPanel::PatientID, "S-1");
        panel.setValue(PatientPanel::FirstName, "Åsa");
        panel.setValue(PatientPanel::BirthDate, DateTexts::shortDate(QDate(1980, 2, 29)));
        panel.setValue(PatientPanel::Sex, "female");
        panel.setValue(PatientPanel::AccessionNumber, "ACC-9");
        panel.setValue(PatientPanel::BodyPart, "Hand links");
        panel.setValue(PatientPanel::StudyDescription, "Hand pa");
        // Images whose study UID equals this one belong to the current study; others keep their
        // own patient, study and tag values.
        study.StudyInstanceUID = CurrentStudyUid;
    }
    static constexpr const char* CurrentStudyUid = "1.2.826.0.1.7";
};

// An image of the current study.
ToolkitImage imageWithUid(const QString& uid)
{
    ToolkitImage image;
    image.setInstanceUid(uid);
    image.setStudyUid(QString::fromLatin1(Update::CurrentStudyUid));
    image.setAttribute(0x0008, 0x0080, QStringLiteral("Praxis Nord"));
    return image;
}

}  // namespace

TEST(DicomImageUpdate, PatientStudyAndTagValuesGoIntoTheImageAndEmptyOrBrokenTagRowsTouchNothing)
{
    Update u;
    // Key 8|80 overrides the image's existing institution, and an empty value leaves the image's
    // station name ST1 as it is. A key that is not hex is skipped, and a four-digit group key is
    // read like a short one.
    u.tags.rows() = {{"8|80", "Institution", "Klinik Süd"},
                     {"8|1010", "Station Name", ""},
                     {"zz|1", "Broken key", "x"},
                     {"0010|1000", "Other IDs", "OID-1"}};
    ToolkitImage image = imageWithUid("1.2.3");
    image.setAttribute(0x0008, 0x1010, QStringLiteral("ST1"));
    u.update.UpdateDicomImages(image);

    EXPECT_EQ(image.patientId(), "S-1");
    // The name is written last^first and the birth date as YYYYMMDD. The sex is reduced to F, and
    // the panel's study description also becomes the series description.
    EXPECT_EQ(image.patientName(), "Lindqvist^Åsa");
    EXPECT_EQ(image.patientBirthDate(), "19800229");
    EXPECT_EQ(image.patientSex(), "F");
    EXPECT_EQ(image.studyDescription(), "Hand pa");
    EXPECT_EQ(image.seriesDescription(), "Hand pa");
    EXPECT_EQ(image.accessionNumber(), "ACC-9");
    // The panel's body part is written in upper case.
    EXPECT_EQ(image.attribute(0x0018, 0x0015), "HAND LINKS");
    EXPECT_EQ(image.attribute(0x0008, 0x0080), "Klinik Süd");
    EXPECT_EQ(image.attribute(0x0008, 0x1010), "ST1");
    EXPECT_EQ(image.attribute(0x0010, 0x1000), "OID-1");
    EXPECT_EQ(u.study.Patient.PatientID, "S-1");  // the study was refreshed from the panel
}

TEST(DicomImageUpdate, AnImageOfAnotherStudyKeepsItsPatientStudyAndTags)
{
    Update u;
    u.tags.rows() = {{"8|80", "Institution", "Klinik Süd"}};
    ToolkitImage prior = imageWithUid("1.2.4");
    prior.setStudyUid("1.2.826.0.1.99");
    prior.setAttribute(tag::PatientID, "P-77");
    prior.setPatientName("Holm", "Erik");
    prior.setAttribute(tag::StudyDescription, "Thorax");
    prior.display().rotation = 1;
    // Even the image on screen keeps its patient and tags when it belongs to another study.
    u.update.screen = [&] { return DicomImageUpdate::Screen{true, prior, QStringLiteral("seitlich")}; };
    u.update.UpdateDicomImages(prior);
    EXPECT_EQ(prior.patientId(), "P-77");
    EXPECT_EQ(prior.patientName(), "Holm^Erik");
    EXPECT_EQ(prior.studyDescription(), "Thorax");
    EXPECT_EQ(prior.attribute(tag::InstitutionName), "Praxis Nord");
    // What the user did to it on screen is still kept.
    EXPECT_EQ(prior.attribute(tag::ImageComments), "seitlich");
    EXPECT_EQ(prior.attributeInt(tag::Rotation), 1);

    // Between two studies, the images of the patient whose study just ended are still updated.
    u.study.StudyInstanceUID.clear();
    ToolkitImage last = imageWithUid("1.2.5");
    last.setAttribute(tag::PatientID, "S-1");
    u.update.UpdateDicomImages(last);
    EXPECT_EQ(last.patientName(), "Lindqvist^Åsa");
    prior.setPatientName("Holm", "Erik");
    u.update.UpdateDicomImages(prior);
    EXPECT_EQ(prior.patientName(), "Holm^Erik");
}

TEST(DicomImageUpdate, OnlyTheImageOnScreenTakesCommentWindowAndViewState)
{
    Update u;
    ToolkitImage onScreen = imageWithUid("1.2.3");
    ToolkitDisplay& d = onScreen.display();
    d.windowWidth = 1200;
    d.windowLevel = 600;
    d.edgeStrength = 0.5;
    d.edgeLength = 7;
    d.rotation = 3;
    d.flip = 2;
    // The comment is trimmed before it is written.
    u.update.screen = [&] { return DicomImageUpdate::Screen{true, onScreen, QStringLiteral("  seitlich  ")}; };

    // A copy of the same image read for sending: the screen's state goes into it.
    ToolkitImage copy = imageWithUid("1.2.3");
    u.update.UpdateDicomImages(copy);
    // Each display value lands in its own attribute: width 1200, level 600, edge strength 0.5,
    // edge length 7, rotation 3 and flip 2.
    EXPECT_EQ(copy.attribute(0x0020, 0x4000), "seitlich");
    EXPECT_EQ(copy.attributeInt(0x0028, 0x1051), 1200);
    EXPECT_EQ(copy.attributeInt(0x0028, 0x1050), 600);
    EXPECT_DOUBLE_EQ(copy.attributeReal(0x0019, 0x0020), 0.5);
    EXPECT_EQ(copy.attributeInt(0x0019, 0x0021), 7);
    EXPECT_EQ(copy.attributeInt(0x0019, 0x0022), 3);
    EXPECT_EQ(copy.attributeInt(0x0019, 0x0023), 2);

    ToolkitImage other = imageWithUid("9.9.9");
    // An image with a different instance UID gets the patient data but none of the screen's
    // comment or view state.
    u.update.UpdateDicomImages(other);
    EXPECT_EQ(other.patientId(), "S-1");
    EXPECT_FALSE(other.hasAttribute(0x0020, 0x4000));
    EXPECT_FALSE(other.hasAttribute(0x0019, 0x0022));

    // Without an image given, the viewer's current image is updated.
    u.update.currentImage = [&] { return onScreen; };
    u.update.UpdateDicomImages();
    EXPECT_EQ(onScreen.patientId(), "S-1");
    EXPECT_EQ(onScreen.attributeInt(0x0028, 0x1051), 1200);
}

TEST(DicomImageUpdate, TheBodyPartIsCodedAsAtCreationUmlautsSpeltOut)
{
    Update u;
    // Umlauts are spelt out and the result is upper-cased, so Hüfte is coded as HUEFTE.
    u.panel.setValue(PatientPanel::BodyPart, QStringLiteral("Hüfte"));
    ToolkitImage image = imageWithUid("1.2.8");
    u.update.UpdateDicomImages(image);
    EXPECT_EQ(image.attribute(tag::BodyPartExamined), "HUEFTE");
}
