// Every command acts on the image on screen: right after it arrived, after
// a layout change, with the body part the user picked in either list.
#include "WorkingStation.h"

#include "viewing/widgets/WLForm.h"

#include <QListWidget>
#include <QTimer>

using namespace station;

namespace {
struct ImageControls {
    bool touch;
    const char* rotateLeft;
    const char* zoomIn;
    const char* flipHorizontal;
    const char* invert;
    const char* reset;
};
constexpr ImageControls Controls[] = {
    {false, "tbImage_left", "tbImage_zoomin", "tbImage_fliph", "tbImage_invert", "tbImage_reset"},
    {true, "cmdTouchRCCW", "cmdTouchZoomIn", "cmdTouchFlipHori", "mnuInvert", "cmdTouchReset"},
    {false, "mnuLeft", "mnuImageZoomIn", "mnuHoriz", "mnuInvert", "mnuImageReset"},
};

// The images drawn in the viewer's panels that have pixels.
QList<ToolkitImage> imagesOnScreen(const DicomViewer& viewer)
{
    QList<ToolkitImage> shown;
    for (int i = 1; i <= viewer.imageCount(); ++i) {
        if (!viewer.panelRect(i).isEmpty() && viewer.image(i).hasPixels())
            shown << viewer.image(i);
    }
    return shown;
}
}  // namespace

TEST(CommandTarget, ImageCommandsActOnTheNewestImageWithoutAClick)
{
    for (const ImageControls& c : Controls) {
        SCOPED_TRACE(c.rotateLeft);
        test::WorkingStation s(c.touch);
        s.expose();
        s.expose();
        ToolkitImage shown = s.form->mainViewer->image(1);
        const double zoom = shown.display().zoom;
        const int width = shown.display().windowWidth;
        s.press(c.zoomIn);
        EXPECT_NEAR(shown.display().zoom, zoom + 0.1, 1e-9);
        s.press(c.rotateLeft);
        EXPECT_EQ(shown.display().rotation, 1);
        s.press(c.flipHorizontal);
        EXPECT_EQ(shown.display().flip, 2);  // along the screen's axis of the turned image
        s.press(c.invert);
        EXPECT_EQ(shown.display().windowWidth, -width);
        s.press(c.reset);
        EXPECT_EQ(shown.display().rotation, 0);
        EXPECT_EQ(shown.display().flip, 0);
    }
}

TEST(CommandTarget, BackToOnePanelCommandsAndTheSaveActOnTheImageOnScreen)
{
    test::WorkingStation s;
    for (int i = 0; i < 4; ++i)
        s.expose();
    s.press("tbLayout_disp4");
    s.clickThumbnail(1);
    ASSERT_EQ(imagesOnScreen(*s.form->mainViewer).size(), 4);
    s.clickImage(s.viewerIndexInPanel(3));
    s.press("tbLayout_disp1");
    const QList<ToolkitImage> shown = imagesOnScreen(*s.form->mainViewer);
    ASSERT_EQ(shown.size(), 1);
    const QString visible = shown.first().instanceUid();

    s.press("tbImage_right");
    EXPECT_EQ(shown.first().display().rotation, 3);
    QStringList files;
    for (int entry = 1; entry <= 4; ++entry)
        files << s.storedPath(entry);
    s.exit();
    for (const QString& file : files) {
        const ToolkitImage stored = ToolkitImage::readDicom(file);
        EXPECT_EQ(stored.attributeInt(tag::Rotation), stored.instanceUid() == visible ? 3 : 0) << file.toStdString();
    }
}

TEST(CommandTarget, TwoAndFourPanelsShowTheNeighbouringImages)
{
    test::WorkingStation s;
    QStringList uids;
    for (int i = 0; i < 3; ++i)
        uids << QFileInfo(s.expose()).completeBaseName();
    s.press("tbLayout_disp2");
    QList<ToolkitImage> shown = imagesOnScreen(*s.form->mainViewer);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].instanceUid(), uids[1]);
    EXPECT_EQ(shown[1].instanceUid(), uids[2]);
    s.press("tbLayout_disp4");
    shown = imagesOnScreen(*s.form->mainViewer);
    ASSERT_EQ(shown.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].instanceUid(), uids[i]);
    }
    // The newest image, which was selected, is still the one the commands act on.
    EXPECT_EQ(s.form->viewerTools->CurrentImage().instanceUid(), uids[2]);
}

TEST(CommandTarget, ABodyPartTappedInTheTouchListIsTheOneNewImagesAndApplyUse)
{
    // Two body parts: the second one turns and mirrors its images and sharpens them.
    test::WorkingStation s(true, [](test::TestStation& station) {
        station.writeFile("LUT/Bodyparts.ini", "Chest PA\r\nHand\r\n");
        station.writeFile("LUT/Chest PA/defaultwl.ini", "0 | 0\r\n0 | 0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
        station.writeFile("LUT/Hand/defaultwl.ini", "0 | 0\r\n18 | 3\r\n90\r\n1\r\n1\r\n1\r\n0\r\n");
    });
    ASSERT_EQ(s.form->bodypartList->count(), 2);
    s.expose();  // a chest: nothing turned
    EXPECT_EQ(s.stored(1).attributeInt(tag::Rotation), 0);

    QListWidget* list = s.form->bodypartList;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(s.form->currentFilterLabel->text(), "Hand");
    s.expose();
    const ToolkitImage hand = s.stored(2);
    EXPECT_EQ(hand.attributeInt(tag::Rotation), 1);
    EXPECT_EQ(hand.attributeInt(tag::FlipState), 1);
    EXPECT_EQ(hand.attributeInt(tag::EdgeLength), 3);

    // Apply puts the tapped body part's preset onto the image on screen.
    s.clickThumbnail(1);
    s.press("cmdTouchFilter");
    s.press("cmdTouchFilterOK");
    const ToolkitImage chest = s.form->mainViewer->image(1);
    EXPECT_EQ(chest.attribute(tag::BodypartText), "Hand");
    EXPECT_EQ(chest.display().rotation, 1);
    EXPECT_EQ(chest.display().edgeLength, 3);
}

TEST(CommandTarget, AHeldTouchWindowButtonRepeatsAtAPaceAHandCanFollow)
{
    test::WorkingStation s(true);
    s.expose();
    s.press("cmdTouchWL");
    WLForm* panel = s.form->findChild<WLForm*>();
    ASSERT_NE(panel, nullptr);
    QPushButton* wider = panel->cmdTouchSetWL[5];
    ToolkitImage shown = s.form->mainViewer->image(1);
    const int before = shown.display().windowWidth;

    QTimer::singleShot(1000, wider, [wider] { QTest::mouseRelease(wider, Qt::LeftButton); });
    QTest::mousePress(wider, Qt::LeftButton);
    // The window stays responsive while the button is held: the press came back at once.
    EXPECT_TRUE(wider->isDown());
    EXPECT_EQ(shown.display().windowWidth, before + 10);
    QTRY_VERIFY_WITH_TIMEOUT(!wider->isDown(), 5000);
    // At most the first step and one per 50 ms after the first 300 ms.
    const int steps = (shown.display().windowWidth - before) / 10;
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 1 + 700 / 50 + 3);
    QTest::qWait(200);
    EXPECT_EQ(shown.display().windowWidth, before + 10 * steps) << "it went on after the release";

    // The longer it is held, the larger each repetition.
    EXPECT_EQ(WLForm::stepsForRepetition(1), 1);
    EXPECT_LT(WLForm::stepsForRepetition(20), WLForm::stepsForRepetition(30));
    EXPECT_LT(WLForm::stepsForRepetition(30), WLForm::stepsForRepetition(70));
}
