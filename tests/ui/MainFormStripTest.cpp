/*
 * Loads a real main window over a copied database template and feeds it pictures by writing TIFF
 * files into the scan inbox, whose timer is sped up to 50 ms. After each write the test waits
 * until the inbox is empty, which shows the form took the file. It then checks the thumbnail
 * strip, the main viewer's image and labels, the status bar and the stored file. The first test
 * also starts a new study and checks that the image on screen is written back to its file, with
 * rotation and comment, before everything is emptied. The second test makes a scaled copy and
 * checks that it returns through the inbox as a new strip entry.
 */
#include "support/images/PictureFiles.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "support/TestStation.h"
#include "MainFormFixture.h"
#include "ui/MainForm.h"
#include "viewing/ViewerLabels.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;

TEST(MainFormStrip, APictureDroppedIntoTheInboxAppearsAsThumbnailOneAndInTheViewer)
{
    test::TestStation station;
    test::copyDatabaseTemplate(station);
    MainForm form(station.context());
    test::loadForTest(form);
    AcquisitionSession& session = form.session();
    session.panel.setValue(PatientPanel::LastName, "Lindqvist");
    session.panel.setValue(PatientPanel::FirstName, "Åsa");
    session.panel.setValue(PatientPanel::PatientID, "S-1");

    form.inboxTimer.setInterval(50);
    form.inboxTimer.start();
    const QString inbox = station.path("station/scans/");
    auto expose = [&](const QString& name, int width, int height) {
        test::writeTiff(inbox + name, test::patternSamples(width, height, 1, 4000), {16, false, false, 1, 0});
        // An empty inbox means the form has taken the file, so the checks that follow see its
        // result.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(inbox).entryList(QDir::Files).isEmpty(), 5000);
    };
    expose("first.tif", 300, 200);

    ExposureStrip& strip = *form.strip;
    ASSERT_EQ(strip.layout().visibleCount(), 1);
    ASSERT_NE(strip.ImgPrev(1), nullptr);
    EXPECT_TRUE(strip.ImgPrev(1)->isVisible());
    // The 300x200 picture is fitted into a 125-pixel box keeping its aspect: 200*125/300 = 83.3,
    // shown as 83.
    EXPECT_EQ(strip.ImgPrev(1)->size(), QSize(125, 83));
    const QString stored = strip.layout().entry(1).path;
    EXPECT_TRUE(QFile::exists(stored));
    EXPECT_TRUE(stored.startsWith(station.context().settings.ImageStore));

    ASSERT_EQ(form.mainViewer->imageCount(), 1);
    ToolkitImage shown = form.mainViewer->image(1);
    EXPECT_TRUE(stored.contains(shown.instanceUid()));
    // Shown whole: the fit is frozen into the zoom and scroll it gives, for the tools to start from.
    EXPECT_DOUBLE_EQ(shown.display().zoom,
                     ViewGeometry::fitZoom(QSize(shown.displayedWidth(), shown.displayedHeight()), form.mainViewer->size()));
    // Label slots are indexed from 0 here: slot 0 holds the last and first name, and slot 10 holds
    // the pixel size.
    ASSERT_GE(shown.labels().size(), 17);
    EXPECT_EQ(shown.labels()[0].text, "Lindqvist Åsa");
    // ViewerLabels numbers its slots from 1, hence ZoomSlot - 1 when indexing the list.
    EXPECT_EQ(shown.labels()[ViewerLabels::ZoomSlot - 1].text, ViewerLabels::zoomText(shown.display().zoomInEffect));
    EXPECT_EQ(shown.labels()[10].text, "300 x 200");
    EXPECT_TRUE(strip.Shape1->isVisible());
    // Shape1 frames the selected thumbnail by taking on its exact geometry.
    EXPECT_EQ(strip.Shape1->geometry(), strip.ImgPrev(1)->geometry());
    EXPECT_TRUE(form.statusPanels[1]->text().startsWith("1 "));

    // The next exposure goes under it and takes the viewer.
    expose("second.tif", 200, 300);
    ASSERT_EQ(strip.layout().visibleCount(), 2);
    // The portrait 200x300 picture gets the transposed box, 83x125, and is placed below the first
    // thumbnail.
    EXPECT_EQ(strip.ImgPrev(2)->size(), QSize(83, 125));
    EXPECT_GT(strip.ImgPrev(2)->y(), strip.ImgPrev(1)->y() + strip.ImgPrev(1)->height());
    EXPECT_TRUE(strip.layout().entry(2).path.contains(form.mainViewer->image(1).instanceUid()));
    // The newest entry becomes the selected thumbnail as well as the viewer's image.
    EXPECT_EQ(strip.SelectedThumbnail(), 2);

    // A new study saves the image on screen over its stored file, then
    // empties strip, viewer, status bar and comment box.
    const QString secondStored = strip.layout().entry(2).path;
    // Rotation, comment and a status text are changed just before the study is cleared, so that
    // the save can be seen in the stored file.
    form.viewerTools->rotateRight();
    form.imageComment->setPlainText("seitlich");
    form.statusPanels[2]->setText("EXI: 250");
    session.patients.ClearStudy();
    // After clearing, the layout's count is 1, not 0, with no exposures left.
    EXPECT_EQ(strip.layout().count(), 1);
    EXPECT_EQ(form.mainViewer->imageCount(), 0);
    EXPECT_TRUE(form.imageComment->toPlainText().isEmpty());
    EXPECT_TRUE(session.patients.imageComment().isEmpty());
    EXPECT_FALSE(strip.Shape1->isVisible());
    EXPECT_TRUE(form.statusPanels[1]->text().isEmpty());
    EXPECT_TRUE(form.statusPanels[2]->text().isEmpty());
    const ToolkitImage saved = ToolkitImage::readDicom(secondStored);
    EXPECT_EQ(saved.attribute(tag::ImageComments), "seitlich");
    // Only a present, non-zero rotation is required, not a particular value.
    EXPECT_NE(saved.attribute(tag::Rotation), "0");
    EXPECT_FALSE(saved.attribute(tag::Rotation).isEmpty());
    // The save writes over the stored file only; nothing is exported.
    EXPECT_TRUE(QDir(station.context().folders.exportFolder()).entryList({"*.dcm"}, QDir::Files).isEmpty());

    form.ExitApplication();
}

TEST(MainFormStrip, AScaleCopyComesBackThroughTheInboxAsTheNextStripEntry)
{
    test::TestStation station;
    test::copyDatabaseTemplate(station);
    MainForm form(station.context());
    test::loadForTest(form);
    form.inboxTimer.setInterval(50);
    form.inboxTimer.start();
    const QString inbox = station.path("station/scans/");
    // A detector picture that states its pixel pitch, so a millimetre scale can be drawn.
    test::writeTiff(inbox + "knee.tif", test::patternSamples(400, 300, 1, 4000), {16, false, false, 1, 254});
    QTRY_VERIFY_WITH_TIMEOUT(form.strip->layout().visibleCount() == 1, 5000);

    // The scaled copy is not added to the strip directly. The test waits for it as a second
    // visible entry, arriving through the inbox, which must then be empty with nothing moved to
    // failed.
    form.viewerTools->CreateImageWithScale(50);
    QTRY_VERIFY_WITH_TIMEOUT(form.strip->layout().visibleCount() == 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(QDir(inbox).entryList(QDir::Files).isEmpty(), 5000);
    EXPECT_TRUE(QDir(station.path("station/scans/failed")).entryList(QDir::Files).isEmpty());
    const QString copy = form.strip->layout().entry(2).path;
    EXPECT_TRUE(QFile::exists(copy));
    // The copy arrives unticked for sending.
    EXPECT_FALSE(form.strip->chkSend(2)->isChecked());
    form.ExitApplication();
}
