/*
 * Checks two parts of the main window's load and exit. A TIFF written into the inbox is picked up
 * on an inbox timer tick and stored as a DICOM image carrying the patient typed into the panel.
 * The DICOM tag file is read at load and written back with the edited value at exit.
 */
#include "support/images/PictureFiles.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "support/TestStation.h"
#include "MainFormFixture.h"
#include "ui/MainForm.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;

TEST(MainFormAcquisition, APictureInTheInboxBecomesAnImageOfThePatientOnThePanel)
{
    test::TestStation station;
    test::copyDatabaseTemplate(station);
    MainForm form(station.context());
    test::loadForTest(form);
    AcquisitionSession& session = form.session();
    session.panel.setValue(PatientPanel::LastName, "Lindqvist");
    session.panel.setValue(PatientPanel::FirstName, "Åsa");
    session.panel.setValue(PatientPanel::PatientID, "S-1");
    EXPECT_EQ(form.patientView->model(), &session.panel);

    test::writeTiff(station.path("station/scans/x.tif"), test::patternSamples(50, 40, 1, 1000), {16, false, false, 1, 0});
    // Shortening the interval lets the five-second wait below cover several ticks.
    form.inboxTimer.setInterval(50);  // the test need not wait whole seconds
    form.inboxTimer.start();
    QTRY_VERIFY_WITH_TIMEOUT(QDir(station.path("station/scans")).entryList(QDir::Files).isEmpty(), 5000);
    EXPECT_TRUE(form.inboxTimer.isActive());  // the tick gives the timer back

    const QStringList stored = QDir(station.context().settings.ImageStore).entryList({"*.dcm"}, QDir::Files);
    ASSERT_EQ(stored.size(), 1);
    const ToolkitImage image = ToolkitImage::readDicom(station.context().settings.ImageStore + stored.first());
    // The panel's last and first names are joined as Last^First.
    EXPECT_EQ(image.patientName(), "Lindqvist^Åsa");
    EXPECT_EQ(image.patientId(), "S-1");

    form.ExitApplication();
    // ExitApplication stops the inbox timer.
    EXPECT_FALSE(form.inboxTimer.isActive());
}

TEST(MainFormTags, TagsAreReadAtLoadAndWrittenAtClose)
{
    test::TestStation station;
    station.writeFile("DicomTags.dat", "8|80;Institution;Praxis\r\n");
    MainForm form(station.context());
    test::loadForTest(form);
    ASSERT_EQ(form.tags().rows().size(), 1);
    form.tags().setValue(0, "Klinik Nord");
    form.ExitApplication();
    // Only the third field of the line changes, and the CRLF ending is kept.
    EXPECT_EQ(station.readFile("DicomTags.dat"), "8|80;Institution;Klinik Nord\r\n");
}
