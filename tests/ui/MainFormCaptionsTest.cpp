/*
 * Checks the captions of the main tabs after loading. With the language file copied beside the
 * station, the captions come from it and the texts database is closed again. Without that file,
 * the designed captions stay and the load logs exactly one InitFormControls line.
 */
#include "support/TestStation.h"
#include "ui/MainForm.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace station;

TEST(MainFormCaptions, TabsSpeakTheLanguageOfTheRun)
{
    test::TestStation station;
    QDir().mkpath(station.appFolder() + "/GUI");
    ASSERT_TRUE(QFile::copy(test::builtStationFolder() + "/GUI/guilang.dat", station.appFolder() + "/GUI/guilang.dat"));
    station.context().setUpTexts(2);
    MainForm form(station.context());
    // endProcess does nothing, so the test process keeps running, and freeSpace reports 10^10
    // bytes.
    form.endProcess = [] {};
    form.freeSpace = [] { return 10LL * 1000 * 1000 * 1000; };
    form.loadStation();
    EXPECT_EQ(form.mainTabs->tabText(0), "Huvudmeny");
    EXPECT_EQ(form.mainTabs->tabText(1), "Sök");
    EXPECT_FALSE(station.context().texts->isOpen());
    // A successful caption load leaves no InitFormControls entry in the error log.
    EXPECT_FALSE(station.readFile("Logs/Error.log").contains("InitFormControls"));
}

TEST(MainFormCaptions, WithoutLanguageDatabaseTabsKeepTheirDesignAndOneLineIsLogged)
{
    test::TestStation station;
    station.context().setUpTexts(0);
    MainForm form(station.context());
    const QString designed = form.mainTabs->tabText(0);
    form.endProcess = [] {};
    form.freeSpace = [] { return 10LL * 1000 * 1000 * 1000; };
    form.loadStation();
    EXPECT_EQ(form.mainTabs->tabText(0), designed);
    EXPECT_FALSE(designed.isEmpty());
    EXPECT_EQ(station.readFile("Logs/Error.log").count("MainForm InitFormControls"), 1);
}
