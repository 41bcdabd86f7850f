#include "core/DateTexts.h"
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
    PatientWindowHooks window;
    PatientRecords patients{ctx, db, panel, study, window};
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
    }
};

ToolkitImage imageWithUid(const QString& uid)
{
    ToolkitImage image;
    image.setInstanceUid(uid);
    image.setAttribute(0x0008, 0x0080, QStringLiteral("Praxis Nord"));
    return image;
}

}  // namespace

TEST(DicomImageUpdate, PatientStudyAndTagValuesGoIntoTheImageAndEmptyOrBrokenTagRowsTouchNothing)
{
    Update u;
    u.tags.rows() = {{"8|80", "Institution", "Klinik Süd"},
                     {"8|1010", "Station Name", ""},
                     {"zz|1", "Broken key", "x"},
                     {"0010|1000", "Other IDs", "OID-1"}};
    ToolkitImage image = imageWithUid("1.2.3");
    image.setAttribute(0x0008, 0x1010, QStringLiteral("ST1"));
    u.update.UpdateDicomImages(image);

    EXPECT_EQ(image.patientId(), "S-1");
    EXPECT_EQ(image.patientName(), "Lindqvist^Åsa");
    EXPECT_EQ(image.patientBirthDate(), "19800229");
    EXPECT_EQ(image.patientSex(), "F");
    EXPECT_EQ(image.studyDescription(), "Hand pa");
    EXPECT_EQ(image.seriesDescription(), "Hand pa");
    EXPECT_EQ(image.accessionNumber(), "ACC-9");
    EXPECT_EQ(image.attribute(0x0018, 0x0015), "HAND LINKS");
    EXPECT_EQ(image.attribute(0x0008, 0x0080), "Klinik Süd");
    EXPECT_EQ(image.attribute(0x0008, 0x1010), "ST1");
    EXPECT_EQ(image.attribute(0x0010, 0x1000), "OID-1");
    EXPECT_EQ(u.study.Patient.PatientID, "S-1");  // the study was refreshed from the panel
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
    u.update.screen = [&] { return DicomImageUpdate::Screen{true, onScreen, QStringLiteral("  seitlich  ")}; };

    // A copy of the same image read for sending: the screen's state goes into it.
    ToolkitImage copy = imageWithUid("1.2.3");
    u.update.UpdateDicomImages(copy);
    EXPECT_EQ(copy.attribute(0x0020, 0x4000), "seitlich");
    EXPECT_EQ(copy.attributeInt(0x0028, 0x1051), 1200);
    EXPECT_EQ(copy.attributeInt(0x0028, 0x1050), 600);
    EXPECT_DOUBLE_EQ(copy.attributeReal(0x0019, 0x0020), 0.5);
    EXPECT_EQ(copy.attributeInt(0x0019, 0x0021), 7);
    EXPECT_EQ(copy.attributeInt(0x0019, 0x0022), 3);
    EXPECT_EQ(copy.attributeInt(0x0019, 0x0023), 2);

    ToolkitImage other = imageWithUid("9.9.9");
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
