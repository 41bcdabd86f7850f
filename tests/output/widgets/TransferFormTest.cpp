/*
 * Checks the progress form's window title, the percent text after each of eight steps, that it
 * stops at the end, and that setCaption, start and finish set the title and show and hide the
 * window.
 */
#include "output/widgets/TransferForm.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

TEST(TransferForm, ShowsTheShareDoneRoundedHalfToEven)
{
    TestStation station;
    QDir().mkpath(station.appFolder() + "/GUI");
    QFile::copy(builtStationFolder() + "/GUI/guilang.dat", station.appFolder() + "/GUI/guilang.dat");
    LanguageTexts texts(station.appFolder(), 1);
    TransferForm form(texts, station.context().logger, nullptr);
    EXPECT_EQ(form.windowTitle(), "Sending images");

    // With a range of 0 to 8, each UpdateProgress adds one eighth, so the exact shares are 12.5,
    // 25, 37.5 and so on.
    form.start(0, 8);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.progressBar()->text(), "0 %");
    QStringList shown;
    for (int i = 0; i < 8; ++i) {
        form.UpdateProgress();
        shown << form.progressBar()->text();
    }
    // 12.5 and 37.5 go to the even neighbour, as the station has always rounded.
    EXPECT_EQ(shown, QStringList({"12 %", "25 %", "38 %", "50 %", "62 %", "75 %", "88 %", "100 %"}));
    // A ninth step must leave the bar at its maximum of 8.
    form.UpdateProgress();  // never beyond the end
    EXPECT_EQ(form.progressBar()->value(), 8);
    form.grab().save(QDir::tempPath() + "/TransferForm.png");

    // A caption set before start must be the title shown once start runs.
    form.setCaption("Import");
    form.start(0, 3);
    EXPECT_EQ(form.windowTitle(), "Import");
    EXPECT_EQ(form.progressBar()->text(), "0 %");
    form.finish();
    EXPECT_FALSE(form.isVisible());
}
