/*
 * Tests the thumbnail strip on the shared StripStation fixture. Images are stored with s.store,
 * added through CreateThumbnailImage or AddImportedThumbnail, and checked by the position, size
 * and mark of each entry's picture, send box and info label. The layout keeps its values in twips
 * and shows them in pixels at 15 twips per pixel, so most expected positions are traced from that
 * ratio. Further cases cover the popup commands, removal through the shown-image saver, a study
 * change that clears the patient, a missing file reported as message 38, and the reuse of a
 * removed last entry by an imported image.
 */
#include "StripStation.h"
#include "dicom_toolkit/ToolkitImageList.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;
using test::StripStation;

TEST(ExposureStrip, ThumbnailsTakeTheirPicturesSizeAndStackDownTheStripWithItsControls)
{
    StripStation s;
    s.strip->resize(s.strip->width(), 300);
    const QString paths[] = {s.store(400, 300, "1.1"), s.store(300, 400, "1.2"), s.store(256, 256, "1.3")};
    for (const QString& path : paths)
        s.strip->CreateThumbnailImage(path);

    ExposureStrip& strip = *s.strip;
    // Each picture fits a 125-pixel square and keeps its aspect: 400 by 300 gives 125 by 93.75,
    // rounded to 94.
    const QSize sizes[] = {{125, 94}, {94, 125}, {125, 125}};
    // Entry tops advance by the picture height in twips plus a 100-twip gap: 100 + 94·15 + 100 =
    // 1610, then 1610 + 125·15 + 100 = 3585. Divided by 15 and rounded, these give 7, 107 and 239
    // pixels.
    const int tops[] = {7, 107, 239};  // 100, 1610 and 3585 twips
    for (int i = 1; i <= 3; ++i) {
        const QLabel* picture = strip.ImgPrev(i);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->size(), sizes[i - 1]) << i;
        EXPECT_EQ(picture->y(), tops[i - 1]) << i;
        // Pictures are centred across the frame width, so the narrower portrait picture sits
        // further right.
        EXPECT_EQ(picture->x(), (ExposureStrip::FrameWidth - sizes[i - 1].width()) / 2) << i;
        EXPECT_TRUE(picture->isVisible()) << i;
        EXPECT_EQ(picture->pixmap().size(), sizes[i - 1]) << i;
        EXPECT_EQ(strip.chkSend(i)->y(), tops[i - 1]) << i;
        EXPECT_EQ(strip.lblImgInfo(i)->y(), tops[i - 1]) << i;
        EXPECT_TRUE(strip.chkSend(i)->isVisible()) << i;
        EXPECT_TRUE(QFile::exists(s.ctx.settings.ImageStore + QStringLiteral("1.%1.jpg").arg(i))) << i;
    }
    // Entry 0 is the hidden template; the visible entries start at 1.
    EXPECT_FALSE(strip.ImgPrev(0)->isVisible());
    // The newest entry becomes the selected one and is the only one with the box frame.
    EXPECT_EQ(strip.SelectedThumbnail(), 3);
    EXPECT_EQ(strip.ImgPrev(3)->frameShape(), QFrame::Box);
    EXPECT_EQ(strip.ImgPrev(2)->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(s.shown, (QStringList{paths[0], paths[1], paths[2]}));
    EXPECT_EQ(s.status, "3 image(s)");

    // The third entry overshot the inner panel: it grew, and the strip scrolled to its end.
    const StripLayout& layout = strip.layout();
    // The panel must end below the last entry: its top at 3585, its 125-pixel height as 1875
    // twips, then one more gap.
    EXPECT_EQ(layout.panelHeight, 3585 + 1875 + 100);
    EXPECT_EQ(strip.PicturePreview1->height(), StripLayout::pixels(layout.panelHeight));
    EXPECT_EQ(strip.Scrollbar1->maximum(), layout.scrollMax);
    EXPECT_GT(strip.Scrollbar1->maximum(), 0);
    EXPECT_EQ(strip.Scrollbar1->value(), strip.Scrollbar1->maximum());
    EXPECT_EQ(strip.PicturePreview1->y(), -strip.Scrollbar1->value());

    // The touch buttons and the bar move the panel.
    QTest::mouseClick(strip.cmdTouchPreviewUp, Qt::LeftButton);
    // One press on the up button moves the bar back by 33, never below zero.
    EXPECT_EQ(strip.Scrollbar1->value(), std::max(0, layout.scrollMax - 33));
    strip.Scrollbar1->setValue(0);
    EXPECT_EQ(strip.PicturePreview1->y(), 0);
}

TEST(ExposureStrip, SendMarksFollowAutoCheckSendExceptForProcessedImagesAndThePopupCommandsChangeThem)
{
    StripStation s;
    s.ctx.settings.AutoCheckSend = 1;
    // The two attribute texts feed the info label: "^" becomes a space, and "original" in any case
    // shows upper-cased. The third image has neither attribute and gets an empty label.
    s.strip->CreateThumbnailImage(s.store(64, 48, "2.1", {{0x19, "Hand^links"}, {0x24, "original"}}));
    s.strip->CreateThumbnailImage(s.store(64, 48, "2.2", {{0x19, "Hand^links"}, {0x24, "ENHANCED"}}));
    s.strip->CreateThumbnailImage(s.store(64, 48, "2.3"));
    ExposureStrip& strip = *s.strip;
    EXPECT_EQ(strip.lblImgInfo(1)->text(), "Hand links ORIGINAL");
    EXPECT_EQ(strip.lblImgInfo(2)->text(), "Hand links");
    EXPECT_EQ(strip.lblImgInfo(3)->text(), "");
    EXPECT_TRUE(strip.chkSend(1)->isChecked());
    // The image marked ENHANCED stays unticked even though AutoCheckSend is on.
    EXPECT_FALSE(strip.chkSend(2)->isChecked());
    EXPECT_TRUE(strip.chkSend(3)->isChecked());

    strip.PreviewPopupUncheck();
    EXPECT_FALSE(strip.chkSend(1)->isChecked() || strip.chkSend(2)->isChecked() || strip.chkSend(3)->isChecked());
    QTest::mouseClick(strip.chkSend(3), Qt::LeftButton);  // the user ticks one by hand
    // Check Originals ticks the original-marked entry and keeps the hand-ticked third one, while
    // the processed second stays off.
    strip.PreviewPopupCheckOriginals();
    EXPECT_TRUE(strip.chkSend(1)->isChecked());
    EXPECT_FALSE(strip.chkSend(2)->isChecked());
    EXPECT_TRUE(strip.chkSend(3)->isChecked());
    strip.PreviewPopupCheck();
    EXPECT_TRUE(strip.chkSend(2)->isChecked());

    // A right press on a thumbnail frames it and asks for the commands' menu there.
    QList<int> menuFor;
    QObject::connect(&strip, &ExposureStrip::popupMenuRequested, [&](int index, QPoint) { menuFor << index; });
    strip.PerformMouseDownOnThumbnail(2, Qt::RightButton);
    EXPECT_EQ(strip.PopupThumbnail(), 2);
    EXPECT_TRUE(strip.Shape1->isVisible());
    // Shape1 is the frame drawn over the entry the menu was asked for.
    EXPECT_EQ(strip.Shape1->geometry(), strip.ImgPrev(2)->geometry());
    EXPECT_EQ(menuFor, QList<int>{2});

    // A left press hands the entry to the viewer tools.
    std::vector<std::pair<int, Qt::MouseButton>> pressed;
    QObject::connect(&strip, &ExposureStrip::thumbnailPressed,
                     [&](int index, Qt::MouseButton button) { pressed.emplace_back(index, button); });
    // The press lands on the picture itself rather than its check box, and that entry becomes the
    // popup entry as well.
    QTest::mouseClick(strip.ImgPrev(3), Qt::LeftButton, {}, QPoint(60, 40));  // on the picture, under its line
    EXPECT_EQ(pressed, (std::vector<std::pair<int, Qt::MouseButton>>{{3, Qt::LeftButton}}));
    EXPECT_EQ(strip.PopupThumbnail(), 3);
}

TEST(ExposureStrip, RemovingTheEntryOnScreenEmptiesTheViewerAndMovesLaterEntriesUp)
{
    StripStation s;
    const QString first = s.store(64, 48, "3.1");
    s.strip->CreateThumbnailImage(first);
    s.strip->CreateThumbnailImage(s.store(64, 48, "3.2"));
    s.strip->CreateThumbnailImage(s.store(64, 48, "3.3"));
    ToolkitImageList list;
    list.read(s.ctx.settings.ImageStore + "3.2.dcm");
    s.viewer.setImages(list);
    // The saver only records that the strip asked to save the shown image before emptying the
    // viewer; settle always reports success.
    struct Saver : ShownImageSaver {
        bool saved = false;
        PendingMove saveShownImage() override
        {
            saved = true;
            return {};
        }
        bool settle(const PendingMove&) override { return true; }
    } saver;
    s.strip->shownImage = &saver;
    ExposureStrip& strip = *s.strip;
    const int thirdTop = strip.layout().entry(3).top;

    EXPECT_FALSE(strip.RemoveThumbnail(""));  // no UID: nothing goes
    EXPECT_EQ(strip.layout().visibleCount(), 3);
    EXPECT_FALSE(strip.RemoveThumbnail("3.2"));
    EXPECT_TRUE(saver.saved);
    EXPECT_EQ(s.viewer.imageCount(), 0);
    EXPECT_FALSE(strip.ImgPrev(2)->isVisible());
    EXPECT_FALSE(strip.chkSend(2)->isVisible());
    // The third entry moves up by the removed entry's height and gap: 94 pixels as 1410 twips,
    // plus 100.
    EXPECT_EQ(strip.layout().entry(3).top, thirdTop - 94 * 15 - 100);
    EXPECT_EQ(strip.ImgPrev(3)->y(), StripLayout::pixels(thirdTop - 94 * 15 - 100));
    EXPECT_EQ(s.status, "2 image(s)");
    EXPECT_EQ(strip.imagePaths(), (QStringList{first, s.ctx.settings.ImageStore + "3.3.dcm"}));

    // "Remove Checked" takes every ticked entry, and only those.
    strip.chkSend(1)->setChecked(true);
    strip.chkSend(3)->setChecked(false);
    // With entry 1 ticked and entry 3 cleared, only the first entry leaves and 3.3 remains.
    strip.PreviewPopupDeleteChecked();
    EXPECT_EQ(strip.imagePaths(), QStringList{s.ctx.settings.ImageStore + "3.3.dcm"});
}

TEST(ExposureStrip, AnImageOfAnotherStudyEndsTheStudyOnScreenAndClearsThePatient)
{
    StripStation s;
    s.panel.setValue(PatientPanel::LastName, "Muster");
    s.strip->CreateThumbnailImage(s.store(64, 48, "4.1"));
    s.strip->CreateThumbnailImage(s.store(64, 48, "4.2"));
    ToolkitImageList list;
    list.read(s.ctx.settings.ImageStore + "4.2.dcm");
    s.viewer.setImages(list);

    // Same study as the viewer: the context stays.
    s.strip->CreateThumbnailImage(s.store(64, 48, "4.3"));
    EXPECT_EQ(s.strip->layout().visibleCount(), 3);
    EXPECT_EQ(s.panel.value(PatientPanel::LastName), "Muster");

    // The last argument gives this image a different study UID. The strip therefore restarts with
    // it as entry 1 at the first top, and the panel, study and viewer are emptied.
    s.strip->CreateThumbnailImage(s.store(64, 48, "4.4", {}, "9.9.9"));
    EXPECT_EQ(s.panel.value(PatientPanel::LastName), "");
    EXPECT_TRUE(s.study.StudyInstanceUID.isEmpty());
    EXPECT_EQ(s.viewer.imageCount(), 0);
    EXPECT_EQ(s.strip->layout().count(), 2);  // template and the new entry 1
    EXPECT_EQ(s.strip->ImgPrev(1)->y(), 7);
    EXPECT_EQ(s.strip->layout().entry(1).path, s.ctx.settings.ImageStore + "4.4.dcm");

    // An empty viewer and no current study: the image starts afresh too.
    s.panel.setValue(PatientPanel::LastName, "Other");
    s.strip->CreateThumbnailImage(s.store(64, 48, "4.5", {}, "9.9.9"));
    // Even the name typed after the reset is cleared, and the strip again holds only the template
    // and one entry.
    EXPECT_EQ(s.panel.value(PatientPanel::LastName), "");
    EXPECT_EQ(s.strip->layout().count(), 2);
}

TEST(ExposureStrip, AMissingFileIsReportedWithMessage38AndAddsNoEntry)
{
    StripStation s;
    QDir().mkpath(s.folder.path("station/GUI"));
    // The language file gives message 38 its text; the check below also makes sure that text is
    // not empty.
    QFile::copy(test::builtStationFolder() + "/GUI/guilang.dat", s.folder.path("station/GUI/guilang.dat"));
    s.ctx.setUpTexts(1);
    s.strip->CreateThumbnailImage(s.ctx.settings.ImageStore + "missing.dcm");
    EXPECT_EQ(s.errors, QStringList{s.ctx.messages.text(38)});
    EXPECT_FALSE(s.errors.first().isEmpty());
    EXPECT_EQ(s.strip->layout().count(), 1);
    EXPECT_TRUE(s.shown.isEmpty());
}

TEST(ExposureStrip, AnImportedImageIsUnmarkedShowsOnlyOriginalAndTakesOverARemovedLastEntry)
{
    StripStation s;
    s.ctx.settings.AutoCheckSend = 1;
    ExposureStrip& strip = *s.strip;
    strip.CreateThumbnailImage(s.store(64, 48, "3.1"));
    strip.AddImportedThumbnail(s.store(64, 48, "3.2", {{0x19, "Knie"}, {0x24, "Original"}}));
    EXPECT_EQ(strip.lblImgInfo(2)->text(), "ORIGINAL");
    EXPECT_FALSE(strip.chkSend(2)->isChecked());  // whatever AutoCheckSend says
    // An imported entry stacks under the previous one with the usual 100-twip gap, counted here in
    // whole pixels.
    EXPECT_EQ(strip.ImgPrev(2)->y(), strip.ImgPrev(1)->y() + strip.ImgPrev(1)->height() + 100 / 15);
    EXPECT_EQ(s.shown.last(), s.ctx.settings.ImageStore + "3.2.dcm");

    const int top = strip.ImgPrev(2)->y();
    strip.setPopupThumbnail(2);
    // Removing the last entry leaves its slot free, so the next import takes it over at the same
    // top instead of adding a fourth entry.
    strip.PreviewPopupDelete();
    strip.AddImportedThumbnail(s.store(64, 48, "3.3", {{0x19, "Knie"}}));
    EXPECT_EQ(strip.layout().count(), 3);  // template and two entries: the removed one was reused
    EXPECT_EQ(strip.ImgPrev(2)->y(), top);
    EXPECT_EQ(strip.lblImgInfo(2)->text(), "Knie");
    EXPECT_EQ(strip.imagePaths().last(), s.ctx.settings.ImageStore + "3.3.dcm");
}
