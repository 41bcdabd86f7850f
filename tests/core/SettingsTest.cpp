/*
 * Checks SettingsPersistence, which loads Settings from the station's settings store with a
 * default for each missing key and saves them back in each key's stored text form. Also checks
 * WindowPlacement, which keeps a form's position as comma-separated numbers in the Position
 * section. Loading resolves the image store against the station folder and ends it with a
 * separator. Saving stores a newly chosen storage folder but leaves the ImageStore of the current
 * run unchanged.
 */
#include "core/Settings.h"
#include "core/SettingsPersistence.h"
#include "core/WindowPlacement.h"
#include "support/TestStation.h"

#include <gtest/gtest.h>

using namespace station;

TEST(LoadSettings, EmptyStoreGivesTheDefaults)
{
    test::TestStation station;
    Settings s;
    s.StudyDelete = 99;  // proves the loader writes the default back
    // With an empty store every field takes its default, and the image store defaults to dcmImg/
    // in the station folder.
    SettingsPersistence::LoadSettings(station.context().store, station.appFolder(), s);
    EXPECT_EQ(s.Mod, "CR");
    EXPECT_EQ(s.StudyDelete, 3);
    EXPECT_EQ(s.DPI, 300);
    EXPECT_EQ(s.ColorType, "RGB");
    EXPECT_EQ(s.Modality_Index, 4);
    EXPECT_TRUE(s.VerticalRuler);
    EXPECT_EQ(s.TouchScreen, 1);
    EXPECT_EQ(s.FontType, "Arial");
    EXPECT_EQ(s.FontSize, 48);
    // Mail leaves the station encrypted unless someone switches it off.
    EXPECT_TRUE(s.MailStartTLS);
    EXPECT_EQ(s.MailSmtpPort, "587");
    EXPECT_EQ(s.T1bUc, 1);
    EXPECT_EQ(s.Xmlt1, 0);
    EXPECT_EQ(s.ConnectTimeout, 15);
    EXPECT_EQ(s.AssociationTimeout, 30);
    EXPECT_EQ(s.DimseTimeout, 60);
    EXPECT_EQ(s.SopClassUid, "1.2.840.10008.5.1.4.1.1.1");
    EXPECT_EQ(s.ImageModality, "CR");
    EXPECT_EQ(s.ImageStore, station.appFolder() + "/dcmImg/");
}

TEST(LoadSettings, ImageStoreAlwaysEndsWithASeparator)
{
    // A bare path and a slash-ended path both load with exactly one trailing separator.
    struct Case {
        const char* stored;
        const char* expected;
    } cases[] = {{"/data/images", "/data/images/"}, {"/data/images/", "/data/images/"}};
    for (const auto& c : cases) {
        test::TestStation station;
        station.context().store.setText("Position", "ImageStorageDir", c.stored);
        Settings s;
        SettingsPersistence::LoadSettings(station.context().store, station.appFolder(), s);
        EXPECT_EQ(s.ImageStore, c.expected) << c.stored;
    }
}

TEST(LoadSettings, ARelativeImageStoreLiesInTheStationFolderWhereverTheStationWasStarted)
{
    test::TestStation station;
    // Backslashes become slashes, and the relative path is resolved against appFolder, not the
    // working directory.
    station.context().store.setText("Position", "ImageStorageDir", "images\\store");
    Settings s;
    SettingsPersistence::LoadSettings(station.context().store, station.appFolder(), s);
    EXPECT_EQ(s.ImageStore, station.appFolder() + "/images/store/");
}

TEST(LoadSettings, SopClassFollowsTheModalityCodeExactly)
{
    EXPECT_EQ(Settings::sopClassFor("CR"), "1.2.840.10008.5.1.4.1.1.1");
    EXPECT_EQ(Settings::sopClassFor("SC"), "1.2.840.10008.5.1.4.1.1.7");
    // The comparison is case-sensitive: only upper-case CR and SC get their own class, and
    // anything else, lower-case cr included, gets the class DX gets.
    EXPECT_EQ(Settings::sopClassFor("cr"), "1.2.840.10008.5.1.4.1.1.1.1");
    EXPECT_EQ(Settings::sopClassFor("DX"), "1.2.840.10008.5.1.4.1.1.1.1");
}

TEST(LoadSettings, ConversionsAcceptBothBooleanFormsAndSkipBadText)
{
    test::TestStation station;
    auto& store = station.context().store;
    // "True" and "-1" are both read as true.
    store.setText("Scanner", "IsArray", "True");
    store.setText("Scanner", "ScanUI", "-1");
    store.setText("GUI", "VerticalRuler", "False");
    // "abc" does not convert, so DPI keeps its default of 300.
    store.setText("Scanner", "DPI", "abc");
    // AutoDelete is an integer, and "True" converts to -1.
    store.setText("Image", "AutoDelete", "True");
    store.setText("Viduzodur", "ReceivingPort", "104");
    Settings s;
    SettingsPersistence::LoadSettings(store, station.appFolder(), s);
    EXPECT_TRUE(s.IsArray);
    EXPECT_TRUE(s.ScanUI);
    EXPECT_FALSE(s.VerticalRuler);
    EXPECT_EQ(s.DPI, 300);  // unchanged by the failed conversion
    EXPECT_EQ(s.AutoDelete, -1);
    EXPECT_EQ(s.ReceivingPort, 104);
}

TEST(SaveSettings, WritesEachKeyInItsStoredFormAndLoadsBackTheSame)
{
    test::TestStation station;
    auto& store = station.context().store;
    Settings s;
    SettingsPersistence::LoadSettings(store, station.appFolder(), s);
    s.IsArray = true;
    s.ScanUI = true;
    s.ImgAcqEx = true;
    s.Institution = "Klinik Süd, Röntgen";
    s.ImageModality = "DX";
    s.T4rs4 = 0;
    // The last two arguments are the window position; 1500 lands in Position/x.
    SettingsPersistence::SaveSettings(store, station.appFolder(), s, 1500, 300);

    // Each key keeps its own form for true: "-1" for IsArray, "True" for ScanUI, "1" for ImgAcqEx.
    EXPECT_EQ(store.text("Scanner", "IsArray", ""), "-1");
    EXPECT_EQ(store.text("Scanner", "ScanUI", ""), "True");
    EXPECT_EQ(store.text("Scanner", "ImgAcqEx", ""), "1");
    EXPECT_EQ(store.text("GUI", "CPR", ""), "False");
    EXPECT_EQ(store.text("Image", "Modality_Handle", ""), "DX");
    EXPECT_EQ(store.text("Position", "x", ""), "1500");
    // SaveSettings writes neither BodypartIndex nor SearchByPatient.
    EXPECT_FALSE(store.contains("Default", "BodypartIndex"));
    EXPECT_FALSE(store.contains("Query", "SearchByPatient"));

    Settings back;
    SettingsPersistence::LoadSettings(store, station.appFolder(), back);
    EXPECT_TRUE(back.IsArray);
    // Non-ASCII text and the comma survive the round trip unchanged.
    EXPECT_EQ(back.Institution, "Klinik Süd, Röntgen");
    EXPECT_EQ(back.T4rs4, 0);
    EXPECT_EQ(back.x, 1500.0f);
}

TEST(SaveSettings, AChosenStorageFolderIsStoredWhileThisRunKeepsItsImageStore)
{
    test::TestStation station;
    auto& store = station.context().store;
    Settings s;
    SettingsPersistence::LoadSettings(store, station.appFolder(), s);
    const QString running = s.ImageStore;
    s.ImageStorageDir = "/data/images/";
    SettingsPersistence::SaveSettings(store, station.appFolder(), s, 0, 0);
    EXPECT_EQ(store.text("Position", "ImageStorageDir", ""), "/data/images/");
    // The running image store stays as loaded until the next LoadSettings picks up the new folder.
    EXPECT_EQ(s.ImageStore, running);

    Settings back;
    SettingsPersistence::LoadSettings(store, station.appFolder(), back);
    EXPECT_EQ(back.ImageStore, "/data/images/");
}

TEST(WindowPlacement, TwoNumbersGiveLeftAndTopAndOneLogLine)
{
    test::TestStation station;
    auto& ctx = station.context();
    ctx.store.setText("Position", "WorklistForm", "120,240");
    // Two numbers set Left and Top and leave the size at zero; the short entry is logged once
    // under Global GetWindowSettings.
    const WindowPlacement p = WindowPlacement::LoadWindowPlacement(ctx.store, ctx.logger, "WorklistForm");
    EXPECT_EQ(p.Left, 120);
    EXPECT_EQ(p.Top, 240);
    EXPECT_EQ(p.Width, 0);
    EXPECT_EQ(p.Height, 0);
    EXPECT_FALSE(p.hasSize());
    const QByteArray log = station.readFile("Logs/Error.log");
    EXPECT_EQ(log.count("\r\n"), 1);
    EXPECT_TRUE(log.contains("Global GetWindowSettings"));
}

TEST(WindowPlacement, RoundTripsAndEmptyGivesZeros)
{
    test::TestStation station;
    auto& ctx = station.context();
    EXPECT_FALSE(WindowPlacement::LoadWindowPlacement(ctx.store, ctx.logger, "PresetsForm").hasSize());
    // Stored as left,top,width,height; a complete entry loads without any log line.
    WindowPlacement::SaveWindowPlacement(ctx.store, "PresetsForm", 15, 30, 4500, 6000);
    EXPECT_EQ(ctx.store.text("Position", "PresetsForm", ""), "15,30,4500,6000");
    const WindowPlacement p = WindowPlacement::LoadWindowPlacement(ctx.store, ctx.logger, "PresetsForm");
    EXPECT_EQ(p.Height, 6000);
    EXPECT_TRUE(station.readFile("Logs/Error.log").isEmpty());
}
