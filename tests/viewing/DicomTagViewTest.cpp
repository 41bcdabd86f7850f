/*
 * Drives DicomTagView over a loaded DicomTagList with simulated mouse and key input. Rows show
 * name and value, with the key kept as item data. A click copies the row's value into the edit box
 * with that text selected, and typing there writes through to both the list item and the tag row.
 * A save followed by a fresh load keeps the change.
 */
#include "support/TestStation.h"
#include "viewing/widgets/DicomTagView.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace station;

TEST(DicomTagView, ClickingARowPutsItsValueIntoTheBoxAndTypingThereChangesTheRowKeptAfterARestart)
{
    test::TestStation station;
    station.writeFile("DicomTags.dat", "8|80;Institution;Praxis\r\n8|1010;Station;RAD1\r\n18|1000;Serial;\r\n");
    DicomTagList tags;
    ASSERT_TRUE(tags.load(station.appFolder()));
    DicomTagView view(tags);
    view.resize(400, 300);
    view.show();
    view.showRows();
    ASSERT_EQ(view.lvTags->topLevelItemCount(), 3);
    EXPECT_EQ(view.lvTags->topLevelItem(1)->text(0), "Station");
    EXPECT_EQ(view.lvTags->topLevelItem(1)->text(1), "RAD1");
    EXPECT_EQ(view.lvTags->topLevelItem(1)->data(0, Qt::UserRole).toString(), "8|1010");
    // The two columns share the width equally.
    EXPECT_EQ(view.lvTags->columnWidth(0), view.lvTags->columnWidth(1));

    // No row selected: typing changes nothing.
    QTest::keyClicks(view.txtEditTag, "x");
    EXPECT_EQ(tags.rows()[0].value, "Praxis");

    const QRect row = view.lvTags->visualItemRect(view.lvTags->topLevelItem(1));
    // Clicking the second row selects it and puts its value in the box, fully selected so that
    // typing replaces it.
    QTest::mouseClick(view.lvTags->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(view.txtEditTag->text(), "RAD1");
    EXPECT_EQ(view.txtEditTag->selectedText(), "RAD1");

    QTest::keyClicks(view.txtEditTag, "RAD 2");  // types over the selection
    EXPECT_EQ(tags.rows()[1].value, "RAD 2");
    EXPECT_EQ(view.lvTags->topLevelItem(1)->text(1), "RAD 2");

    tags.save(station.appFolder());
    DicomTagList again;
    ASSERT_TRUE(again.load(station.appFolder()));
    EXPECT_EQ(again.rows(), tags.rows());
    // The third row's empty value stays an empty last field after saving.
    EXPECT_EQ(station.readFile("DicomTags.dat"),
              "8|80;Institution;Praxis\r\n8|1010;Station;RAD 2\r\n18|1000;Serial;\r\n");
}
