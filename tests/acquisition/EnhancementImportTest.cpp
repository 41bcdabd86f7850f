/*
 * Drives one exposure through the whole station. A patient is entered and stored, and a TIFF
 * dropped into the scan folder is turned by the watcher into a stored DICOM image. The external
 * enhancement program then processes that image, and its result comes back through the same
 * folder. The checks compare the result's study, series and patient with the original's, look for
 * a steeper edge in its pixels, count the study's rows in the patient database and run a DICOM
 * validator over the file.
 */
#include "support/images/PictureFiles.h"
#include "support/images/ToolkitTestSupport.h"
#include "acquisition/AcquisitionSession.h"
#include "core/DateTexts.h"
#include "core/SettingsPersistence.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "enhancement/EnhancementParameters.h"
#include "support/TestStation.h"
#include "viewing/ImageEnhancement.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace station;

// An exposure of the current study, enhanced by the station's program: the
// result comes back through the inbox as a valid image of the same study.
TEST(EnhancementImport, TheEnhancedImageJoinsTheCurrentStudyThroughTheInbox)
{
    test::TestStation folder;
    StationContext& ctx = folder.context();
    // The patient database template must be in place before ensurePatientDatabase can create the
    // database that the import writes its rows to.
    QFile::copy(test::builtStationFolder() + "/defaultlocal.mdb", ctx.folders.patientDatabaseTemplate());
    SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
    ctx.folders.createStartFolders(ctx.settings.ImageStore);
    ctx.folders.ensurePatientDatabase();
    const QString shipped = test::sourceFolder() + "/data/station";
    // The parameter file sits in the body part's folder and is named after the strength; both
    // match the "Medium" and "Hand" passed to enhance below.
    QDir().mkpath(ctx.folders.lutFolder() + "/Hand");
    QFile::copy(shipped + "/medium.gop", ctx.AppFolder + "/medium.gop");
    QFile::copy(shipped + "/LUT/Hand/enhancement_medium.par", ctx.folders.lutFolder() + "/Hand/enhancement_medium.par");

    AcquisitionSession session(ctx);
    session.panel.setValue(PatientPanel::LastName, "Muster");
    session.panel.setValue(PatientPanel::PatientID, "4711");
    session.panel.setValue(PatientPanel::FirstName, "Hans");
    session.panel.setValue(PatientPanel::BirthDate, DateTexts::shortDate(QDate(1970, 1, 2)));
    session.panel.setValue(PatientPanel::Sex, "M");
    session.panel.setValue(PatientPanel::BodyPart, "Hand");
    // The panel values become the current patient and study only once they are read and added; the
    // stored images take their study UID from there.
    session.patients.ReadPatientPanel();
    session.patients.addPatientToDatabase();

    // A 12-bit exposure with a known step from 1000 to 3000 at column 80.
    test::Samples picture{160, 120, 1, {}};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.values.push_back(x < 80 ? 1000 : 3000);
    ASSERT_TRUE(test::writeTiff(ctx.folders.scanFolder() + "/exposure.tif", picture, {16, false, false, 1, 0}));
    // Two watcher passes take a file from the scan folder into the image store; the same pair is
    // used again once the enhancement has finished.
    auto tick = [&] {
        session.watcher.Timer1_Timer();
        session.watcher.Timer1_Timer();
    };
    auto stored = [&] { return QDir(ctx.settings.ImageStore).entryList({"*.dcm"}, QDir::Files); };
    tick();
    ASSERT_EQ(stored().size(), 1);
    const ToolkitImage original = ToolkitImage::readDicom(ctx.settings.ImageStore + stored().first());

    ImageEnhancement enhancement(ctx.logger, ctx.settings, ctx.folders);
    enhancement.setProgram(test::builtStationFolder() + "/edge");
    QSignalSpy finished(&enhancement, &ImageEnhancement::finished);
    ASSERT_TRUE(enhancement.enhance(original, 1, "Medium", "Hand"));
    // The program runs as a separate process; its finished signal must arrive within 20 seconds.
    ASSERT_TRUE(finished.wait(20000));
    tick();

    ASSERT_EQ(stored().size(), 2);
    // Once the result is imported, neither the inbox nor the export folder keeps a file.
    EXPECT_TRUE(QDir(ctx.folders.scanFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(ctx.folders.exportFolder()).entryList(QDir::Files).isEmpty());
    QString resultFile;
    for (const QString& name : stored())
        if (name != original.instanceUid() + ".dcm")
            resultFile = ctx.settings.ImageStore + name;
    const ToolkitImage result = ToolkitImage::readDicom(resultFile);
    EXPECT_EQ(result.studyUid(), session.study.StudyInstanceUID);
    EXPECT_EQ(result.seriesUid(), original.seriesUid());
    EXPECT_EQ(result.patientId(), "4711");
    EXPECT_EQ(resultFile, ctx.settings.ImageStore + result.instanceUid() + ".dcm");
    EXPECT_EQ(result.attribute(tag::ImageType).section('\\', 0, 0), "DERIVED");
    EXPECT_EQ(result.attribute(tag::BodypartText), "MEDIUM^Hand");
    const ToolkitPixels p = result.pixels();
    // Row 60 lies mid-image, and columns 77 and 82 lie either side of the step at 80. The original
    // differs there by exactly 2000, so a difference above 2200 shows the edge was raised.
    const int row = 60 * p.width;
    EXPECT_GT(p.frame16()[row + 82] - p.frame16()[row + 77], 2000 + 200);

    // Both images are rows of the current study.
    session.database.OpenPatientDatabase();
    const auto rows = session.database.QueryPatientDatabase(
        [&](PatientDatabase& d) { return d.imagesOfStudy(session.study.StudyInstanceUID); });
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 2);

    // A negative exit code means the tool did not start; only output lines beginning with "Error"
    // fail the test, so warnings pass.
    const test::ToolRun check = test::runTool("dciodvfy", {resultFile});
    ASSERT_GE(check.exitCode, 0) << "dciodvfy did not run";
    QStringList errors;
    for (const QString& line : check.output.split('\n'))
        if (line.startsWith("Error"))
            errors << line;
    EXPECT_TRUE(errors.isEmpty()) << check.output.toStdString();
}
