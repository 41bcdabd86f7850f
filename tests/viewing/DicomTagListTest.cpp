/*
 * Tests the DicomTags.dat tag list. Each CR LF line is one row holding key, name and value
 * separated by semicolons. Loading a missing file leaves the existing rows alone, and saving
 * writes them back in order as UTF-8. Keys are parsed as two hexadecimal numbers joined by a bar.
 */
#include "support/TestStation.h"
#include "viewing/DicomTagList.h"

#include <gtest/gtest.h>

using namespace station;

TEST(DicomTagList, LoadSplitsLinesAndFieldsAsWritten)
{
    test::TestStation station;
    station.writeFile("DicomTags.dat", "8|1030;Study Description;Knie li.\r\n18|1000\r\n10|21B0;History;a;b\r\n");
    DicomTagList tags;
    ASSERT_TRUE(tags.load(station.appFolder()));
    ASSERT_EQ(tags.rows().size(), 3);  // the final CR LF adds no row
    EXPECT_EQ(tags.rows()[0], (DicomTagList::Row{"8|1030", "Study Description", "Knie li."}));
    // Missing name and value fields become empty strings rather than making the row invalid.
    EXPECT_EQ(tags.rows()[1], (DicomTagList::Row{"18|1000", "", ""}));
    EXPECT_EQ(tags.rows()[2], (DicomTagList::Row{"10|21B0", "History", "a"}));  // the fourth field is ignored
}

TEST(DicomTagList, MissingFileLeavesRowsAndSaveLoadKeepsOrderAndValues)
{
    test::TestStation station;
    DicomTagList tags;
    tags.rows() << DicomTagList::Row{"8|80", "Institution", "Praxis Süd"} << DicomTagList::Row{"18|1000", "Serial", ""};
    EXPECT_FALSE(tags.load(station.appFolder()));
    EXPECT_EQ(tags.rows().size(), 2);
    tags.setValue(1, "SN-42");
    tags.save(station.appFolder());
    // An empty value is saved as an empty last field, and CR LF follows every row, including the
    // last.
    EXPECT_EQ(station.readFile("DicomTags.dat"), QString("8|80;Institution;Praxis Süd\r\n18|1000;Serial;SN-42\r\n").toUtf8());
    DicomTagList back;
    back.load(station.appFolder());
    EXPECT_EQ(back.rows(), tags.rows());
}

TEST(DicomTagList, KeysAreTwoHexNumbers)
{
    quint16 g = 0, e = 0;
    EXPECT_TRUE(DicomTagList::parseKey("10|21B0", &g, &e));
    EXPECT_EQ(g, 0x0010);
    EXPECT_EQ(e, 0x21B0);
    EXPECT_FALSE(DicomTagList::parseKey("10", &g, &e));
    EXPECT_FALSE(DicomTagList::parseKey("xyz|1", &g, &e));
    // Each number must fit in 16 bits, so group 10000 hex is refused.
    EXPECT_FALSE(DicomTagList::parseKey("10000|1", &g, &e));
}
