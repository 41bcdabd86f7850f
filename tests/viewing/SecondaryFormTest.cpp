/*
 * Tests SecondaryForm, a second window that shows its own copy of an image next to the main
 * viewer. Secondary builds a temporary station, a parent widget and a main DicomViewer linked
 * through mainViewer, and sizes the form to 400 x 300. ShowImage writes a copy file, fits the copy
 * to the window and takes rotation and flip from the image's stored 0x0019 attributes. Window
 * settings are mirrored only when both settings switches are on and the UID matches. Only
 * right-button gestures lend the viewer tools to dv2.
 */
#include "dicom_toolkit/ToolkitImage.h"
#include "support/TestStation.h"
#include "support/images/TestImages.h"
#include "viewing/widgets/SecondaryForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace station;

namespace {

ToolkitImage image(const QString& uid)
{
    ToolkitImage i = test::flatGreyImage(64, 48, 500);
    i.setInstanceUid(uid);
    return i;
}

struct Secondary {
    test::TestStation station;
    QWidget main;
    // The form is built with main as its parent, after station and main, which are declared first.
    SecondaryForm form{station.context(), &main};
    DicomViewer mainViewer;

    Secondary()
    {
        // mainViewer is declared after form, so the link is set in the constructor body, once
        // every member exists.
        form.mainViewer = &mainViewer;
        form.resize(400, 300);
    }
};

void mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held)
{
    // A fixed point inside the 400 x 300 form; its global position is derived with mapToGlobal.
    const QPointF at(20, 20);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the connected lambdas have run by the
    // next line.
    QApplication::sendEvent(target, &event);
}

}  // namespace

TEST(SecondaryForm, ShowImageShowsAFittedCopyWithTheStoredViewStateAndClearingRemovesTheCopyFile)
{
    Secondary s;
    ToolkitImage original = image("5.1");
    // Rotation 3 and flip 1 are expected on the shown copy even though display rotation is 0, so
    // ShowImage takes them from these attributes.
    original.setAttribute(0x0019, 0x0022, 3);
    original.setAttribute(0x0019, 0x0023, 1);
    original.display().rotation = 0;
    s.form.ShowImage(original);

    ASSERT_EQ(s.form.dv2->imageCount(), 1);
    const ToolkitImage shown = s.form.shownImage();
    // The shown image is a different object with the same UID.
    EXPECT_FALSE(shown.isSameImage(original));
    EXPECT_EQ(shown.instanceUid(), "5.1");
    EXPECT_EQ(shown.display().rotation, 3);
    EXPECT_EQ(shown.display().flip, 1);
    EXPECT_TRUE(shown.display().fitToWindow);
    EXPECT_TRUE(s.form.isVisible());
    EXPECT_TRUE(QFile::exists(SecondaryForm::copyPath(s.station.appFolder())));
    EXPECT_EQ(s.form.dv2->width(), 400 - 7);   // 100 twips
    EXPECT_EQ(s.form.dv2->height(), 300 - 13);  // 200 twips

    // A copy that cannot be written keeps what is shown.
    const QString copy = SecondaryForm::copyPath(s.station.appFolder());
    QFile::remove(copy);
    // A folder at the copy path makes writing the copy fail. Showing 5.2 must then keep 5.1 on
    // screen and log "SecondaryForm ShowImage".
    QDir().mkpath(copy);
    s.form.ShowImage(image("5.2"));
    EXPECT_EQ(s.form.shownImage().instanceUid(), "5.1");
    EXPECT_TRUE(s.station.readFile("Logs/Error.log").contains("SecondaryForm ShowImage"));
    QDir(copy).removeRecursively();
    // The original is shown again so that clearImages has a copy file to remove.
    s.form.ShowImage(original);

    s.form.clearImages();
    EXPECT_EQ(s.form.dv2->imageCount(), 0);
    EXPECT_FALSE(QFile::exists(SecondaryForm::copyPath(s.station.appFolder())));
}

TEST(SecondaryForm, WindowIsMirroredAfterAGestureOnlyWithBothSwitchesOnAndTheSameImage)
{
    struct Case {
        int secDisp;
        int update;
        const char* currentUid;
        bool mirrored;
    };
    // Only the first case, with both switches at 1 and the same UID 6.1, mirrors; each other case
    // turns off one condition.
    const Case cases[] = {{1, 1, "6.1", true}, {1, 0, "6.1", false}, {1, 1, "6.2", false}, {0, 1, "6.1", false}};
    for (const Case& c : cases) {
        Secondary s;
        s.station.context().settings.SecDisp = c.secDisp;
        s.station.context().settings.UpdateSecDisp = c.update;
        s.form.ShowImage(image("6.1"));
        // The width is taken before mirroring, so unmirrored cases can be checked as unchanged.
        const int width = s.form.shownImage().display().windowWidth;
        ToolkitImage current = image(c.currentUid);
        current.display().windowWidth = 321;
        current.display().windowLevel = 123;
        s.form.mirrorWindow(current);
        const ToolkitDisplay& d = s.form.shownImage().display();
        EXPECT_EQ(d.windowWidth, c.mirrored ? 321 : width) << c.secDisp << c.update << c.currentUid;
        if (c.mirrored) {
            EXPECT_EQ(d.windowLevel, 123);
        }
    }
    // A window drag in the main viewer is followed whatever image is shown.
    Secondary s;
    s.form.ShowImage(image("6.1"));
    // followWindow applies the values as given, including a negative width of -800, whatever image
    // is shown.
    s.form.followWindow(-800, 40);
    EXPECT_EQ(s.form.shownImage().display().windowWidth, -800);
    EXPECT_EQ(s.form.shownImage().display().windowLevel, 40);
}

TEST(SecondaryForm, OnlyTheRightButtonBorrowsTheViewerToolsForItsGestureAndGivesThemBack)
{
    Secondary s;
    s.form.ShowImage(image("7.1"));
    QStringList calls;
    QObject::connect(&s.form, &SecondaryForm::toolViewerChanged, [&](DicomViewer* v) {
        calls << (v == s.form.dv2 ? "use dv2" : v == &s.mainViewer ? "use main" : "use ?");
    });
    QObject::connect(&s.form, &SecondaryForm::gesturePressed, [&] { calls << "down"; });
    QObject::connect(&s.form, &SecondaryForm::gestureMoved, [&] { calls << "move"; });
    QObject::connect(&s.form, &SecondaryForm::gestureReleased, [&] { calls << "up"; });

    // A full left-button press, move and release emits none of the signals.
    mouse(s.form.dv2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouse(s.form.dv2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouse(s.form.dv2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(calls.isEmpty());

    mouse(s.form.dv2, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    mouse(s.form.dv2, QEvent::MouseMove, Qt::NoButton, Qt::RightButton);
    mouse(s.form.dv2, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    // For a right-button gesture, the tools switch to dv2 before the press and return to the main
    // viewer after the release.
    EXPECT_EQ(calls, (QStringList{"use dv2", "down", "move", "up", "use main"}));
}
