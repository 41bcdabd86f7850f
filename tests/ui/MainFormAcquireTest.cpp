/*
 * Drives a loaded working station through acquisition and file import. It covers the X-ray command
 * without and then with a patient, using the simulator command line held in ScanPath. It then
 * imports DICOM files of other patients into the database, cancels a longer import from its
 * progress window, and brings a picture file into the strip. Message boxes and the file dialog are
 * replaced by answers collected in the test. Each step is then checked through the strip's visible
 * count, the patient database and the stored images.
 */
#include "MessageBoxAnswers.h"
#include "WorkingStation.h"
#include "dicom_toolkit/NewUID.h"
#include "support/images/TestImages.h"
#include "ui/AcquisitionCommands.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace station;
using namespace station::test;

namespace {

// A DICOM image of a patient, as another station or a CD would have it.
ToolkitImage patientImage(const QString& lastName, const QString& patientId)
{
    // Pixel values follow (x*37 + y*11) % 4000, so they stay below 4000; pixel (2,1) is 2*37 + 11
    // = 85. Fresh study, series and instance UIDs make each call's image a separate study.
    ToolkitImage image = greyImage(64, 48, [](int x, int y) { return (x * 37 + y * 11) % 4000; });
    image.setStudyUid(NewUID());
    image.setSeriesUid(NewUID());
    image.setInstanceUid(NewUID());
    image.setAttribute(tag::SOPClassUID, "1.2.840.10008.5.1.4.1.1.1");
    image.setAttribute(tag::Modality, "CR");
    image.setPatientName(lastName, "Eva");
    image.setAttribute(tag::PatientID, patientId);
    return image;
}

// Opens the database only for the lookup and closes it before returning. The result is empty when
// no row has the ID, and the tests use that as a yes/no check.
std::optional<PatientRow> storedPatient(WorkingStation& ws, const QString& id)
{
    PatientDatabase& db = ws.form->session().database;
    db.OpenPatientDatabase();
    auto row = db.patientById(id);
    db.ClosePatientDatabase();
    return row;
}

QString xrayImage(WorkingStation& ws) { return ws.form->standardPanel->tbXRay->buttonImage("xray"); }

}  // namespace

TEST(MainFormAcquire, XRayWaitsForAPatientAndTheEmergencyStudyIsExposedAtOnce)
{
    WorkingStation ws;
    Settings& s = ws.station.context().settings;
    s.IsArray = true;
    // ScanPath holds a whole command line, the simulator's path followed by its arguments, which
    // is why the images below are expected to be 320 by 400 pixels.
    s.ScanPath = builtStationFolder() + QStringLiteral("/acquire-sim --delay 100 --size 320x400");
    MessageBoxAnswers boxes;

    // No patient yet: X-ray is grey and only says why nothing happens.
    EXPECT_EQ(xrayImage(ws), AcquisitionCommands::NotReadyImage);
    // The box's text and title are captured by boxes instead of being shown, and exactly one box
    // is expected.
    ws.press("mnuXRay");
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.titles[0], ws.station.context().identity.ApplicationTitle);
    // Gives the simulator time to deliver anything, so an empty inbox afterwards means no exposure
    // was started.
    QTest::qWait(800);
    EXPECT_TRUE(QDir(ws.inbox()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ws.form->strip->layout().visibleCount(), 0);

    // Emergency: the placeholder patient, and the simulator's picture becomes its image.
    ws.press("tbGeneral_notfall");
    // Emergency alone readies the X-ray button and starts the exposure; no X-ray press comes
    // before the first image.
    EXPECT_EQ(xrayImage(ws), AcquisitionCommands::ReadyImage);
    QTRY_COMPARE_WITH_TIMEOUT(ws.form->strip->layout().visibleCount(), 1, 20000);
    const ToolkitImage image = ws.stored(1);
    EXPECT_EQ(image.attribute(tag::PatientID), "000-000-000");
    EXPECT_EQ(image.width(), 320);
    EXPECT_EQ(image.height(), 400);

    // X-ray again: a second exposure of the same study.
    ws.press("tbXRay_xray");
    QTRY_COMPARE_WITH_TIMEOUT(ws.form->strip->layout().visibleCount(), 2, 20000);
    // The second image reuses the first study's UID. Because boxes still holds only the first
    // message, a ready X-ray press shows no box.
    EXPECT_EQ(ws.stored(2).studyUid(), image.studyUid());
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST(MainFormFiles, DicomFilesOfOtherPatientsGoIntoTheDatabaseAndAPictureIntoTheStrip)
{
    WorkingStation ws;
    QTemporaryDir picked;
    QStringList files;
    for (const auto& [name, id] : {std::pair{"Berg", "D-1"}, std::pair{"Dahl", "D-2"}}) {
        ToolkitImage image = patientImage(name, id);
        files << picked.path() + "/" + id + ".dcm";
        image.writeDicom(files.last());
    }
    FileImportCommands& commands = ws.form->acquisition().fileCommands();
    QStringList offered;
    // Records the filter it was offered and returns the prepared files. Because files is captured
    // by reference, later reassignments change what the next import receives.
    commands.chooseFiles = [&](const QString& filter, const QString&) {
        offered << filter;
        return files;
    };
    bool progressShown = false;
    // The OR keeps progressShown true once the progress window was seen visible while any file was
    // imported.
    QObject::connect(&ws.form->acquisition().databaseImport(), &DicomDatabaseImport::fileImported,
                     [&] { progressShown = progressShown || (ws.form->acquisition().importProgress()
                                                            && ws.form->acquisition().importProgress()->isVisible()); });
    QSignalSpy finished(&ws.form->acquisition().databaseImport(), &DicomDatabaseImport::importFinished);

    // The hidden "DICOM Image..." entry.
    ASSERT_TRUE(ws.form->router->trigger("mnuFileImportDicom"));
    ASSERT_TRUE(finished.wait(10000));

    EXPECT_EQ(offered, QStringList{FileImportCommands::ImportDicomFilter});
    EXPECT_TRUE(progressShown);
    // Once the run has finished, the progress window is gone again.
    EXPECT_EQ(ws.form->acquisition().importProgress(), nullptr);
    ASSERT_TRUE(storedPatient(ws, "D-1"));
    EXPECT_EQ(storedPatient(ws, "D-2")->LastName, "Dahl");
    EXPECT_EQ(ws.form->strip->layout().visibleCount(), 0);  // beside the current study, not in it

    // A longer import stopped with the progress window's Cancel after its first file.
    files.clear();
    for (int i = 0; i < 8; ++i) {
        files << picked.path() + QStringLiteral("/many%1.dcm").arg(i);
        patientImage("Many", QStringLiteral("M-%1").arg(i)).writeDicom(files.last());
    }
    // This handler is added beside the first one, which stays connected; it presses Cancel as soon
    // as the first file is done.
    QObject::connect(&ws.form->acquisition().databaseImport(), &DicomDatabaseImport::fileImported, [&](int done) {
        if (done == 1 && ws.form->acquisition().importProgress())
            ws.form->acquisition().importProgress()->cancelButton()->click();
    });
    ASSERT_TRUE(ws.form->router->trigger("mnuFileImportDicom"));
    ASSERT_TRUE(finished.wait(10000));
    // For the cancelled run, the third argument of importFinished is true and the first holds
    // fewer than the eight files.
    EXPECT_TRUE(finished.last().at(2).toBool());
    EXPECT_LT(finished.last().at(0).toInt(), 8);
    EXPECT_TRUE(storedPatient(ws, "M-0"));
    EXPECT_FALSE(storedPatient(ws, "M-7"));
    EXPECT_EQ(ws.form->acquisition().importProgress(), nullptr);

    // "Picture...": a picture goes through the inbox into the strip.
    const QString picture = picked.path() + "/hand.tif";
    writeTiff(picture, patternSamples(200, 300, 1, 4000), {16, false, false, 1, 254});
    files = {picture};
    ws.press("mnuPic");
    QTRY_COMPARE_WITH_TIMEOUT(ws.form->strip->layout().visibleCount(), 1, 10000);
    EXPECT_EQ(ws.stored(1).width(), 200);
}

