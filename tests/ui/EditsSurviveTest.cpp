// Edits are never lost: whatever image is on screen and edited is saved
// before another image replaces it, however it got there.
#include "WorkingStation.h"

#include "dicom_toolkit/NewUID.h"
#include "viewing/widgets/WLForm.h"

#include <QTimer>

using namespace station;
using test::StoredEdits;

TEST(EditsSurvive, EditsOfTheNewestImageSurviveASwitchBackToTheLastClickedThumbnail)
{
    test::WorkingStation s;
    s.expose();
    s.expose();
    s.clickThumbnail(1);
    s.expose();  // image 3 comes on screen by itself
    const int width = s.stored(3).attributeInt(tag::WindowWidth);
    s.clickImage(1);
    s.press("tbImage_left");
    s.windowDrag(1, QPoint(40, 0));
    s.clickThumbnail(1);

    const StoredEdits third = StoredEdits::of(s.stored(3));
    EXPECT_EQ(third.rotation, 1);
    EXPECT_GT(third.windowWidth, width);

    // The same holds at exit for an image that came on screen by itself.
    const QString fourth = s.expose();
    s.clickImage(1);
    s.press("tbImage_right");
    s.exit();
    EXPECT_EQ(StoredEdits::of(ToolkitImage::readDicom(fourth)).rotation, 3);
}

TEST(EditsSurvive, EditsOfEveryPanelSurviveASwitchInTwoAndFourPanelLayouts)
{
    test::WorkingStation s;
    for (int i = 0; i < 5; ++i)
        s.expose();
    s.press("tbLayout_disp4");
    s.clickThumbnail(1);
    ASSERT_EQ(s.form->mainViewer->imageCount(), 4);

    s.clickImage(s.viewerIndexInPanel(1));
    s.press("tbImage_fliph");
    s.clickImage(s.viewerIndexInPanel(2));
    s.press("tbImage_left");
    s.clickImage(s.viewerIndexInPanel(3));
    s.typeComment("seitlich");
    s.windowDrag(s.viewerIndexInPanel(3), QPoint(60, 0));
    const int drawnWidth = s.form->mainViewer->image(s.viewerIndexInPanel(3)).display().windowWidth;
    s.clickThumbnail(5);

    EXPECT_EQ(StoredEdits::of(s.stored(1)).flip, 1);
    EXPECT_EQ(StoredEdits::of(s.stored(2)).rotation, 1);
    const StoredEdits third = StoredEdits::of(s.stored(3));
    EXPECT_EQ(third.windowWidth, drawnWidth);
    EXPECT_EQ(third.comment, "seitlich");
    // Each image keeps its own comment: the one typed for image 3 is nowhere else.
    for (int entry : {1, 2, 4}) {
        EXPECT_TRUE(StoredEdits::of(s.stored(entry)).comment.isEmpty()) << entry;
    }
}

TEST(EditsSurvive, AWindowGestureUnderWayEndsAndIsSavedBeforeANewImageTakesTheViewer)
{
    // Right-button drag: the image is saved with the window reached so far,
    // and the rest of the drag touches neither it nor the new image.
    {
        test::WorkingStation s;
        s.expose();
        ToolkitImage first = s.form->mainViewer->image(1);
        const QPoint from = s.panelCentre(1);
        s.rightPress(from);
        s.rightMove(from + QPoint(30, 0));
        s.expose();
        const int saved = StoredEdits::of(s.stored(1)).windowWidth;
        EXPECT_EQ(saved, first.display().windowWidth);
        const int arrived = s.form->mainViewer->image(1).display().windowWidth;
        s.rightMove(from + QPoint(90, 0));
        s.rightRelease(from + QPoint(90, 0));
        EXPECT_EQ(first.display().windowWidth, saved);
        EXPECT_EQ(s.form->mainViewer->image(1).display().windowWidth, arrived);
    }
    // A held button of the touch window panel.
    {
        test::WorkingStation s(true);
        s.expose();
        ToolkitImage first = s.form->mainViewer->image(1);
        const int before = first.display().windowWidth;
        s.press("cmdTouchWL");
        WLForm* panel = s.form->findChild<WLForm*>();
        ASSERT_NE(panel, nullptr);
        QPushButton* wider = panel->cmdTouchSetWL[5];
        // The next picture is already waiting while the button goes down.
        test::writeTiff(s.inbox() + "next.tif", test::patternSamples(300, 200, 1, 4000), {16, false, false, 1, 254});
        QTimer::singleShot(2500, wider, [wider] { QTest::mouseRelease(wider, Qt::LeftButton); });
        QTest::mousePress(wider, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s.form->strip->layout().visibleCount(), 2, 5000);
        const int saved = StoredEdits::of(s.stored(1)).windowWidth;
        EXPECT_GT(saved, before);
        const int arrived = s.form->mainViewer->image(1).display().windowWidth;
        QTRY_VERIFY_WITH_TIMEOUT(!wider->isDown(), 5000);
        EXPECT_EQ(first.display().windowWidth, saved) << "the old image was edited after it was saved";
        EXPECT_EQ(s.form->mainViewer->image(1).display().windowWidth, arrived);
    }
}

TEST(EditsSurvive, ADicomFileOfAnotherPatientLeavesTheCurrentPatientAndStudyAlone)
{
    test::WorkingStation s;
    AcquisitionSession& session = s.form->session();
    session.panel.setValue(PatientPanel::PatientID, "P-1");
    session.panel.setValue(PatientPanel::LastName, "Berg");
    session.panel.setValue(PatientPanel::FirstName, "Anna");
    session.patients.addPatientToDatabase();
    s.expose();
    const QString study = session.study.StudyInstanceUID;
    const QString series = session.study.SeriesInstanceUID;
    ASSERT_FALSE(study.isEmpty());

    // A prior of a patient the station knows, and an image of one it does not.
    PatientRecord known;
    known.PatientID = "P-2";
    known.LastName = "Holm";
    known.FirstName = "Erik";
    session.patients.addPatientToDatabase(known);
    const auto imageOf = [&](const char* id, const char* last) {
        ToolkitImage image = s.stored(1);
        image.setInstanceUid(NewUID());
        image.setStudyUid(NewUID());
        image.setSeriesUid(NewUID());
        image.setAttribute(tag::PatientID, id);
        image.setPatientName(last, "X");
        image.setAttribute(tag::StudyDescription, "prior");
        return image;
    };
    for (const auto& [id, last] : {std::pair{"P-2", "Holm"}, std::pair{"P-3", "Lund"}}) {
        SCOPED_TRACE(id);
        const ToolkitImage received = imageOf(id, last);
        s.deliver(received);
        EXPECT_EQ(session.study.StudyInstanceUID, study);
        EXPECT_EQ(session.study.SeriesInstanceUID, series);
        EXPECT_EQ(session.panel.value(PatientPanel::PatientID), "P-1");
        EXPECT_EQ(session.panel.value(PatientPanel::LastName), "Berg");
        EXPECT_EQ(s.form->strip->layout().entry(1).path, s.storedPath(1)) << "the study was ended";

        // Windowed and replaced by the next exposure: it keeps its own patient and study.
        const int entry = s.form->strip->layout().lastVisible();
        s.clickImage(1);
        s.windowDrag(1, QPoint(30, 0));
        s.expose();
        const ToolkitImage kept = s.stored(entry);
        EXPECT_EQ(kept.patientId(), id);
        EXPECT_EQ(kept.patientName(), QString(last) + "^X");
        EXPECT_EQ(kept.studyUid(), received.studyUid());
        EXPECT_EQ(kept.studyDescription(), "prior");
        EXPECT_NE(kept.attributeInt(tag::WindowWidth), received.attributeInt(tag::WindowWidth));

        const ToolkitImage next = s.stored(s.form->strip->layout().lastVisible());
        EXPECT_EQ(next.studyUid(), study);
        EXPECT_EQ(next.seriesUid(), series);
        EXPECT_EQ(next.patientId(), "P-1");
    }
}
