/*
 * Checks how body-part presets are read from LUT/<part>/defaultwl.ini. GetWindowOffset takes its
 * values from lines one, two, five, six and seven. It leaves a field at zero when its line is bad
 * or the file is missing, and logs bad lines to Logs/Error.log. A preset saved with write reads
 * back with the same values, and every body part in the shipped catalog parses without a log line.
 */
#include "core/BodypartCatalog.h"
#include "support/TestStation.h"
#include "viewing/BodypartPreset.h"

#include <gtest/gtest.h>

using namespace station;

TEST(GetWindowOffset, ReadsLinesOneTwoFiveSixSevenWithBlanksAround)
{
    test::TestStation station;
    // Line one gives width and level offsets -20 and 15, and line two gives edge enhancement 18
    // and length 3. Lines three and four (90 and 1) are passed over, so rotation, flip and auto
    // filter come from the lines holding 1, 2 and 3, and the trailing extra line is ignored.
    station.writeFile("LUT/Hand/defaultwl.ini", "-20 | 15\r\n18 | 3\r\n 90 \r\n 1 \r\n 1 \r\n 2 \r\n 3 \r\nextra\r\n");
    const BodypartPreset p = BodypartPreset::GetWindowOffset(station.appFolder(), "Hand", station.context().logger);
    EXPECT_EQ(p.Bodypart, "Hand");
    EXPECT_EQ(p.WidthOffset, -20);
    EXPECT_EQ(p.LevelOffset, 15);
    EXPECT_EQ(p.EdgeEnhancement, 18);
    EXPECT_EQ(p.EdgeLength, 3);
    EXPECT_EQ(p.Rotation, 1);
    EXPECT_EQ(p.Flip, 2);
    EXPECT_EQ(p.AutoFilter, 3);
    EXPECT_TRUE(station.readFile("Logs/Error.log").isEmpty());
}

TEST(GetWindowOffset, MissingFileGivesZerosAndNoBodypart)
{
    test::TestStation station;
    const BodypartPreset p = BodypartPreset::GetWindowOffset(station.appFolder(), "Knee", station.context().logger);
    // A missing file leaves Bodypart empty, which is how a caller can tell that no preset was
    // found.
    EXPECT_EQ(p.Bodypart, "");
    EXPECT_EQ(p.WidthOffset, 0);
    EXPECT_EQ(p.EdgeLength, 0);
}

TEST(GetWindowOffset, BadLinesAreLoggedAndTheirFieldsStayZero)
{
    test::TestStation station;
    // Line one has a non-numeric width, line two has no length after a bar, line five is not a
    // number, and line six gives flip 1.
    station.writeFile("LUT/Skull/defaultwl.ini", "wide | 30\r\n12\r\n0\r\n0\r\nx\r\n1\r\n");
    const BodypartPreset p = BodypartPreset::GetWindowOffset(station.appFolder(), "Skull", station.context().logger);
    EXPECT_EQ(p.WidthOffset, 0);  // non-numeric offsets count as 0 without a log line
    EXPECT_EQ(p.LevelOffset, 30);
    EXPECT_EQ(p.EdgeEnhancement, 12);
    EXPECT_EQ(p.EdgeLength, 0);
    EXPECT_EQ(p.Rotation, 0);
    EXPECT_EQ(p.Flip, 1);
    const QByteArray log = station.readFile("Logs/Error.log");
    EXPECT_EQ(log.count("MainForm GetWindowOffset"), 2);  // line 2 without a length, line 5
}

TEST(BodypartPresetFile, WrittenPresetReadsBackAndShippedPresetsAllParse)
{
    test::TestStation station;
    BodypartPreset p;
    p.Bodypart = "Foot";
    p.WidthOffset = -5;
    p.LevelOffset = 7;
    p.EdgeEnhancement = 15;
    p.EdgeLength = 3;
    p.Rotation = 3;
    p.Flip = 1;
    p.AutoFilter = 2;
    ASSERT_TRUE(BodypartPreset::write(station.appFolder(), p, 270, 1));
    const BodypartPreset back = BodypartPreset::GetWindowOffset(station.appFolder(), "Foot", station.context().logger);
    EXPECT_EQ(back.LevelOffset, 7);
    EXPECT_EQ(back.Rotation, 3);
    EXPECT_EQ(back.AutoFilter, 2);

    const QString shipped = test::sourceFolder() + "/data/station";
    const QStringList parts = BodypartCatalog::read(shipped);
    EXPECT_GE(parts.size(), 10);
    for (const QString& part : parts) {
        const BodypartPreset s = BodypartPreset::GetWindowOffset(shipped, part, station.context().logger);
        // Bodypart stays empty when no file is read, so this fails for any catalog part whose
        // preset file is absent or unreadable.
        EXPECT_EQ(s.Bodypart, part);
    }
    EXPECT_TRUE(station.readFile("Logs/Error.log").isEmpty());
}
