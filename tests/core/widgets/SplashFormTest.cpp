/*
 * Checks the splash form: the labels filled from a StationIdentity, a two-second timer that runs
 * the load callback once and then lets the form go, and the logo placed near the bottom-right
 * corner. Also reads StationIdentity from Forms/Splash.ini, with defaults when the file is absent.
 */
#include "core/widgets/SplashForm.h"
#include "support/TestStation.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;

TEST(SplashForm, ShowsTheIdentityAndLoadsTheMainWindowOnceAfterTwoSeconds)
{
    test::TestStation station;
    StationIdentity id;
    id.ApplicationTitle = "Corvana-Scan";
    id.CopyrightText = "Copyright line";
    int loads = 0;
    // A QPointer because the form is expected to delete itself once loading has run. It turns
    // null, as checked below. The lambda counts how often loading is called.
    QPointer<SplashForm> splash = new SplashForm(station.appFolder(), id, [&] { ++loads; });
    splash->show();
    EXPECT_EQ(splash->Timer1.interval(), 2000);
    EXPECT_TRUE(splash->Timer1.isActive());
    EXPECT_EQ(splash->lblProduct[0]->text(), "Corvana-Scan");
    EXPECT_EQ(splash->lblProduct[1]->text(), "Corvana-Scan");
    EXPECT_EQ(splash->lblCopyright->text(), "Copyright line");
    EXPECT_EQ(splash->lblVersion->text(), StationIdentity::versionText());
    EXPECT_EQ(splash->windowTitle(), "Corvana-Scan");

    // At 1.5 s of the 2 s interval nothing has loaded yet. The QTRY then polls for up to 2 s more.
    QTest::qWait(1500);
    EXPECT_EQ(loads, 0);
    QTRY_COMPARE_WITH_TIMEOUT(loads, 1, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 1000);  // the splash goes away
    // Waiting longer than another whole interval shows that the timer does not fire a second time.
    QTest::qWait(2200);
    EXPECT_EQ(loads, 1);  // the timer fires once
}

TEST(SplashForm, PlacesTheLogoTwoHundredAndFiveHundredTwipsFromTheCorner)
{
    test::TestStation station;
    QImage logo(60, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QDir().mkpath(station.path("station/icons"));
    ASSERT_TRUE(logo.save(station.path("station/icons/logo.bmp"), "BMP"));
    SplashForm splash(station.appFolder(), StationIdentity{}, [] {});
    // Stopped so the callback and any self-deletion cannot touch this stack object while it is
    // inspected.
    splash.Timer1.stop();
    EXPECT_TRUE(splash.Image1->isVisibleTo(&splash));
    EXPECT_EQ(splash.Image1->size(), QSize(60, 40));
    // Twips become pixels at 15 per pixel with integer division: 200/15 = 13 px from the right
    // edge, and 500/15 = 33 px from the bottom below.
    EXPECT_EQ(splash.Image1->x(), splash.width() - 60 - 200 / 15);
    EXPECT_EQ(splash.Image1->y(), splash.height() - 40 - 500 / 15);
}

TEST(StationIdentity, SplashIniGivesTitleIconAndCopyrightWithDefaults)
{
    test::TestStation station;
    // Without Splash.ini the default title is used.
    EXPECT_EQ(StationIdentity::read(station.appFolder()).ApplicationTitle, "Corvana-Scan");
    station.writeFile("Forms/Splash.ini", "[Layout]\nAppTitle=Röntgen 2\nIcon=icons/none.png\nCopyright=Klinik\n");
    const StationIdentity id = StationIdentity::read(station.appFolder());
    EXPECT_EQ(id.ApplicationTitle, "Röntgen 2");
    // An Icon entry naming a missing file gives an empty path rather than the name as written.
    EXPECT_EQ(id.IconPath, "");  // the icon file does not exist
    EXPECT_EQ(id.CopyrightText, "Klinik");
}
