/*
 * Exercises the INI reader and writer and the settings store built on them, each test in a
 * throwaway station folder from TestStation. Reads match section and key names without regard to
 * case, and return the caller's default when the key or the file is missing. Writes create the
 * file and section on demand and replace an existing key where it stands. The last test checks
 * that a registry export is imported into the store once, and that a marker file then stops a
 * second import.
 */
#include "core/IniFile.h"
#include "core/RegistryImport.h"
#include "core/SettingsStore.h"
#include "support/TestStation.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace station;

TEST(IniFile, ReadsWithoutCaseAndFallsBackToTheDefault)
{
    test::TestStation station;
    // XPos is found by "xpos" only inside [WLForm]; the later [other] section's xpos=7 must not
    // win, and the ";" line is skipped.
    station.writeFile("Forms/wlform.ini", "[WLForm]\r\nXPos = 120\r\n; comment\r\n[other]\r\nxpos=7\r\n");
    const QString file = station.path("station/Forms/wlform.ini");
    EXPECT_EQ(IniFile::readValue("wlform", "xpos", "0", file), "120");
    EXPECT_EQ(IniFile::readValue("wlform", "ypos", "0", file), "0");
    EXPECT_EQ(IniFile::readValue("wlform", "xpos", "d", station.path("missing.ini")), "d");
    // The buffer size bounds the value like the classic API: size - 1 characters.
    EXPECT_EQ(IniFile::readValue("wlform", "xpos", "", file, 3), "12");
}

TEST(IniFile, WriteCreatesFileAndSectionAndReplacesInPlace)
{
    test::TestStation station;
    const QString file = station.path("station/Forms/new.ini");
    ASSERT_TRUE(IniFile::writeValue("wlform", "xpos", "10", file));
    ASSERT_TRUE(IniFile::writeValue("wlform", "ypos", "20", file));
    ASSERT_TRUE(IniFile::writeValue("Other", "k", "v", file));
    // Upper-case names address the existing wlform section and xpos key, so the value is replaced
    // instead of a second section or key being added; the key count of two below checks this.
    ASSERT_TRUE(IniFile::writeValue("WLFORM", "XPOS", "11", file));
    EXPECT_EQ(IniFile::readValue("wlform", "xpos", "", file), "11");
    EXPECT_EQ(IniFile::readValue("wlform", "ypos", "", file), "20");
    EXPECT_EQ(IniFile::readValue("other", "k", "", file), "v");
    EXPECT_EQ(IniFile(file).keys("wlform").size(), 2);
}

TEST(IniFile, RemoveSectionTakesItsKeysAndLeavesTheOthers)
{
    test::TestStation station;
    const QString file = station.path("config/Plenex/Printers.ini");
    // subStore turns the backslash path into a file below the settings folder, as the next
    // assertion shows.
    const SettingsStore printers = SettingsStore(station.settingsPath()).subStore("Plenex\\Printers");
    ASSERT_EQ(printers.filePath(), file);
    for (const char* section : {"Film A", "Film B", "Film C"})
        printers.setText(section, "IP", section);
    // Section names match without case here as well.
    printers.removeSection("film b");
    EXPECT_EQ(printers.keys("Film B"), QStringList());
    EXPECT_EQ(printers.text("Film A", "IP", ""), "Film A");
    EXPECT_EQ(printers.text("Film C", "IP", ""), "Film C");
    printers.removeSection("Film C");
    // Once Film B and Film C are gone only Film A remains, and the file is rewritten with plain LF
    // line ends.
    EXPECT_EQ(station.readFile("../config/Plenex/Printers.ini"), "[Film A]\nIP=Film A\n");
}

TEST(RegistryImport, ImportsTheStationsSectionsOnceAndMarksItDone)
{
    test::TestStation station;
    station.writeFile("tiff.reg",
                      "Windows Registry Editor Version 5.00\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Plenex\\Image]\r\n"
                      "\"Mod\"=\"DX\"\r\n"
                      "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\FileImport\\TIF]\r\n"
                      "\"Entry\"=\"TifImport\"\r\n");
    auto& store = station.context().store;
    EXPECT_TRUE(RegistryImport::runOnce(station.appFolder(), store));
    EXPECT_EQ(store.text("Image", "Mod", ""), "DX");
    // Only the HKEY_CURRENT_USER section under the program-settings key reaches the store; the
    // HKEY_LOCAL_MACHINE section is left out.
    EXPECT_FALSE(store.contains("TIF", "Entry"));
    // The marker is the .reg file's base name with a .DONE extension; while it exists, runOnce
    // returns false and leaves the value changed in between alone.
    EXPECT_TRUE(QFile::exists(station.path("station/tiff.DONE")));
    store.setText("Image", "Mod", "CR");
    EXPECT_FALSE(RegistryImport::runOnce(station.appFolder(), store));  // done once
    EXPECT_EQ(store.text("Image", "Mod", ""), "CR");
}
