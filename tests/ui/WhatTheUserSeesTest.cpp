// What the window shows follows what the station does: the active tool, the
// menus a right click asks for, the strip's entries and pictures, and why a
// command made nothing.
#include "WorkingStation.h"

#include "core/LanguageTexts.h"
#include "viewing/widgets/ViewerTools.h"

#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

using namespace station;

namespace {
void turnWheel(DicomViewer* viewer, int delta)
{
    // The wheel event is built at the viewer's centre and delivered synchronously; a delta of -120
    // is one notch of a standard wheel.
    const QPointF at = viewer->rect().center();
    QWheelEvent event(at, viewer->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &event);
}

// A left-button crop drawn across the image, answered with Yes.
void cropAcross(test::WorkingStation& s)
{
    // Replacing the askYesNo hook answers the crop confirmation with Yes, and no dialog appears.
    s.form->viewerTools->hooks.askYesNo = [](int) { return true; };
    const QRect panel = s.form->mainViewer->panelRect(1);
    const QPoint from = panel.center() - QPoint(40, 30);
    const QPoint to = panel.center() + QPoint(40, 30);
    QTest::mousePress(s.form->mainViewer, Qt::LeftButton, {}, from);
    // The move is built by hand so that its buttons state carries the held left button between the
    // press and the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), s.form->mainViewer->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.form->mainViewer, &move);
    QTest::mouseRelease(s.form->mainViewer, Qt::LeftButton, {}, to);
}
}  // namespace

TEST(WhatTheUserSees, TheActiveMouseToolIsShownOnBothLayoutsWhoeverChoseIt)
{
    {
        SCOPED_TRACE("standard");
        // false chooses the standard layout, where the tool shows as a checked toolbar button and
        // a checked menu entry.
        test::WorkingStation s(false);
        s.expose();
        CommandToolbar* bar = s.form->standardPanel->tbImage;
        s.press("tbImage_roi");
        EXPECT_TRUE(bar->button("roi")->isChecked());
        EXPECT_TRUE(s.form->menus->entry("mnuROI")->isChecked());
        s.press("tbImage_roi");  // pressed again: stays the tool
        EXPECT_TRUE(bar->button("roi")->isChecked());
        turnWheel(s.form->mainViewer, -120);  // the wheel zoom takes the pan tool
        EXPECT_TRUE(bar->button("pan")->isChecked());
        EXPECT_FALSE(bar->button("roi")->isChecked());
        EXPECT_TRUE(s.form->menus->entry("mnuPan")->isChecked());
        // Choosing ROI from the menu must check the toolbar button as well.
        s.press("mnuROI");
        EXPECT_TRUE(bar->button("roi")->isChecked());
        cropAcross(s);  // the end of a crop takes the pan tool
        EXPECT_EQ(s.form->viewerTools->MouseTool, int(ViewerTools::PanTool));
        EXPECT_TRUE(bar->button("pan")->isChecked());
        EXPECT_FALSE(bar->button("roi")->isChecked());
    }
    {
        SCOPED_TRACE("touch");
        // true chooses the touch layout, where the active tool shows as the highlighted touch
        // button.
        test::WorkingStation s(true);
        s.expose();
        TouchPanel* touch = s.form->touchPanel;
        s.press("cmdTouchCrop");
        EXPECT_EQ(touch->highlightedTool(), touch->button("cmdTouchCrop"));
        turnWheel(s.form->mainViewer, -120);
        EXPECT_EQ(touch->highlightedTool(), touch->button("cmdTouchPan"));
        s.press("cmdTouchMagnify");
        // On the touch panel, the ROI tool shows on the crop button.
        s.press("mnuROI");  // chosen in the menu, shown on the panel
        EXPECT_EQ(touch->highlightedTool(), touch->button("cmdTouchCrop"));
        cropAcross(s);
        EXPECT_EQ(touch->highlightedTool(), touch->button("cmdTouchPan"));
        // The window/level touch button is highlighted, yet MouseTool must read NoTool.
        s.press("cmdTouchWL");
        EXPECT_EQ(touch->highlightedTool(), touch->button("cmdTouchWL"));
        EXPECT_EQ(s.form->viewerTools->MouseTool, int(ViewerTools::NoTool));
    }
}

TEST(WhatTheUserSees, ARightClickOnTheImageOpensTheImageMenuAndADragDoesNot)
{
    test::WorkingStation s;
    s.expose();
    QMenu* menu = s.form->menus->menu("mnuImage");
    ASSERT_NE(menu, nullptr);
    // A right-button window drag must not open the image menu; only a right click without movement
    // does.
    s.windowDrag(1, QPoint(40, 10));
    EXPECT_FALSE(menu->isVisible());
    s.clickImage(1, Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    // The menu is hidden so that it does not stay open after the test.
    menu->hide();
}

TEST(WhatTheUserSees, TheStripsMenuIsTheRoutedOne)
{
    test::WorkingStation s;
    s.expose();
    s.expose();
    // Two exposures must still leave one single PreviewPopup menu under the form.
    EXPECT_EQ(s.form->findChildren<QMenu*>("PreviewPopup").size(), 1);
    s.clickThumbnail(2, Qt::RightButton);
    QMenu* menu = s.form->menus->PreviewPopup;
    ASSERT_TRUE(menu->isVisible());
    // The strip remembers which entry was right-clicked, here entry 2.
    EXPECT_EQ(s.form->strip->PopupThumbnail(), 2);
    menu->findChild<QAction*>("PreviewPopupUncheck")->trigger();
    menu->hide();
    // After Uncheck, neither entry's send box is checked; after Check from entry 1, both must be.
    EXPECT_FALSE(s.form->strip->chkSend(1)->isChecked() || s.form->strip->chkSend(2)->isChecked());
    s.clickThumbnail(1, Qt::RightButton);
    menu->findChild<QAction*>("PreviewPopupCheck")->trigger();
    menu->hide();
    EXPECT_TRUE(s.form->strip->chkSend(1)->isChecked() && s.form->strip->chkSend(2)->isChecked());
}

TEST(WhatTheUserSees, AnEntryTakenOverAfterARemovalCanBeScrolledTo)
{
    test::WorkingStation s;
    ExposureStrip& strip = *s.form->strip;
    // Enough exposures to fill the strip and one more.
    for (int i = 0; i < 20 && strip.layout().panelHeight <= strip.layout().frameHeight; ++i)
        s.expose();
    s.expose();
    ASSERT_GT(strip.layout().panelHeight, strip.layout().frameHeight) << "the strip must overflow its frame";
    const int last = strip.layout().lastVisible();
    s.clickThumbnail(1);
    s.clickThumbnail(last, Qt::RightButton);
    s.form->menus->PreviewPopup->findChild<QAction*>("PreviewPopupDelete")->trigger();
    s.form->menus->PreviewPopup->hide();
    // The deleted last entry must be hidden before a new image can take its place.
    ASSERT_FALSE(strip.layout().entry(last).visible);

    s.clickThumbnail(1);
    // mnuZoom50 makes a scale copy of the first image, and that copy reaches the strip through the
    // inbox.
    s.press("mnuZoom50");  // a scale copy comes back through the inbox into the freed entry
    QTRY_VERIFY_WITH_TIMEOUT(strip.layout().entry(last).visible, 5000);
    const StripLayout::Entry& taken = strip.layout().entry(last);
    // The entry that was taken over must end within the panel's height, or scrolling could not
    // reach it.
    EXPECT_LE(taken.top + taken.height, strip.layout().panelHeight);
    strip.Scrollbar1->setValue(strip.Scrollbar1->maximum());
    // The thumbnail's rectangle is mapped into PicturePreview's coordinates; scrolled to the end,
    // it must lie wholly inside.
    const QRect shown(strip.ImgPrev(last)->mapTo(strip.PicturePreview, QPoint(0, 0)), strip.ImgPrev(last)->size());
    EXPECT_TRUE(strip.PicturePreview->rect().contains(shown)) << "out of reach below the strip's end";
}

TEST(WhatTheUserSees, AScaleCopyOfAnImageWithoutPixelSpacingSaysWhyNothingWasMade)
{
    test::WorkingStation s;
    // This TIFF is written straight to the inbox with its own settings instead of through expose,
    // and it is not a scale-copy source.
    test::writeTiff(s.inbox() + "plain.tif", test::patternSamples(300, 200, 1, 4000), {16, false, false, 1, 0});
    s.waitForEmptyInbox();
    QTRY_COMPARE_WITH_TIMEOUT(s.form->strip->layout().visibleCount(), 1, 5000);
    s.press("mnuZoom100");
    // informed collects the message numbers sent through the router's inform hook, and here it
    // must hold only the pixel-spacing message.
    EXPECT_EQ(s.informed, QList<int>{ViewerTools::NoPixelSpacingMessage});
    // The short wait gives a late copy time to appear, and the strip must still hold only the one
    // entry.
    QTest::qWait(300);
    EXPECT_EQ(s.form->strip->layout().visibleCount(), 1);
    for (int language = 0; language < 3; ++language) {
        // The message must have text in all three languages of the built station's database.
        LanguageTexts texts(test::builtStationFolder(), language);
        LanguageTexts::Batch batch(texts);
        EXPECT_FALSE(texts.MessageText(ViewerTools::NoPixelSpacingMessage).isEmpty()) << language;
    }
}

TEST(WhatTheUserSees, TheStripShowsTheThumbnailAsStoredAfterARotation)
{
    test::WorkingStation s;
    s.expose(300, 200);
    s.expose(300, 200);
    ExposureStrip& strip = *s.form->strip;
    s.clickThumbnail(1);
    s.press("tbImage_left");
    // Moving to the second thumbnail is what stores the first image along with its rotation.
    s.clickThumbnail(2);  // the turned image is saved
    const QString picture = s.station.context().settings.ImageStore + s.storedUid(1) + ".jpg";
    const QImage stored(picture);
    // A 300 by 200 image turned a quarter is portrait, so its stored picture is 83 wide and 125
    // high.
    ASSERT_EQ(stored.size(), QSize(83, 125));
    EXPECT_EQ(strip.ImgPrev(1)->size(), QSize(83, 125));
    // Both pictures are converted to RGB32 so that only their pixels are compared, not their
    // formats.
    EXPECT_EQ(strip.ImgPrev(1)->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              stored.convertToFormat(QImage::Format_RGB32));
    // The entry under it moved down with the taller picture.
    EXPECT_GT(strip.ImgPrev(2)->y(), strip.ImgPrev(1)->y() + strip.ImgPrev(1)->height());
}
