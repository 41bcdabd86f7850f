/*
 * Tests the two ways files picked by a user enter the station. InboxFileCopy copies pictures into
 * the scan folder: one file keeps its name, several get numbered names containing a UID, or all
 * keep their own names while missing ones are skipped. DicomDatabaseImport reads each DICOM file,
 * derives a patient record from it, copies the file into the image store and adds an image row
 * under that patient. A single file is handled within the call, while several are processed one by
 * one from the event loop, with start, per-file and finish signals and a cancel. ImportStation
 * adds the import object and query helpers that open and close the patient database around each
 * read.
 */
#include "PipelineStation.h"
#include "support/images/TestImages.h"
#include "acquisition/DicomDatabaseImport.h"
#include "acquisition/InboxFileCopy.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

using namespace station;

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeText(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

struct Patient {
    QString name;  // "Last^First"
    QString id;
    // The tests expect this default back as QDate(1961, 2, 3) in the patient table.
    QString birthDate = QStringLiteral("19610203");
};

// A small image of a patient as another station would have written it.
QString dicomFile(const QString& folder, const QString& uid, const Patient& patient,
                  const QString& syntax = ToolkitImage::explicitLittleEndian())
{
    // Pixel value (y * 16 + x) * 20 gives every pixel of the 16×12 grid a different value, from 0
    // up to 191 * 20 = 3820.
    ToolkitImage image = test::greyImage(16, 12, [](int x, int y) { return (y * 16 + x) * 20; });
    image.setAttribute(tag::SOPClassUID, "1.2.840.10008.5.1.4.1.1.1");
    image.setInstanceUid(uid);
    // Study and series UIDs are derived from the instance UID, so each file forms its own study
    // and cannot collide with the station's current study.
    image.setStudyUid(uid + ".1");
    image.setSeriesUid(uid + ".2");
    image.setAttribute(tag::PatientName, patient.name);
    // An empty id leaves PatientID out entirely; this models a file without a patient ID.
    if (!patient.id.isEmpty())
        image.setAttribute(tag::PatientID, patient.id);
    image.setAttribute(tag::PatientBirthDate, patient.birthDate);
    image.setAttribute(tag::PatientSex, "F");
    image.setAttribute(tag::StudyDate, "20240305");
    image.setAttribute(tag::StudyTime, "101500");
    image.setAttribute(tag::ContentTime, "101733.250");
    image.setAttribute(tag::BodyPartExamined, "HAND");
    // The file is named after its instance UID, matching the name it is expected to have in the
    // image store.
    const QString path = folder + QLatin1Char('/') + uid + QStringLiteral(".dcm");
    image.writeDicom(path, syntax);
    return path;
}

struct ImportStation : test::PipelineStation {
    DicomDatabaseImport import{ctx.settings, ctx.logger, *patients, *images};
    QTemporaryDir picked;  // where the user picks files from

    QList<ImageRecord> rows()
    {
        // Each helper opens the database, reads and closes it again, so it can be called between
        // import steps without keeping the database open.
        db->OpenPatientDatabase();
        const QList<ImageRecord> all = db->allImages();
        db->ClosePatientDatabase();
        return all;
    }
    std::optional<PatientRow> patient(const QString& id)
    {
        db->OpenPatientDatabase();
        auto row = db->patientById(id);
        db->ClosePatientDatabase();
        return row;
    }
    QString rowPatientOf(const QString& uid)
    {
        // Returns FKeyPatID1 of the first row with a matching InstanceUID, or an empty string when
        // no row matches.
        for (const ImageRecord& r : rows())
            if (r.InstanceUID == uid)
                return r.FKeyPatID1;
        return {};
    }
    bool finishes(QSignalSpy& finished)
    {
        // Pumps events for up to 30 s, waking at least every 20 ms, because a multi-file import
        // only advances from the event loop.
        QDeadlineTimer deadline(30000);
        while (finished.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return !finished.isEmpty();
    }
};

}  // namespace

TEST(InboxFileCopy, OneFileKeepsItsNameSeveralGetNumberedNamesWithAUid)
{
    test::PipelineStation s;
    const InboxFileCopy inbox(s.ctx.logger, s.ctx.folders.scanFolder());
    QTemporaryDir picked;
    for (const char* name : {"knee.tif", "hand.jpeg", "prior.dcm", "README"})
        writeText(picked.filePath(name), QByteArray("picture ") + name);

    // One file: its own name, replacing the one waiting in the inbox.
    writeText(s.ctx.folders.scanFolder() + "/knee.tif", "older");
    inbox.OpenImage(FileSelection::fromPaths({picked.filePath("knee.tif")}));
    EXPECT_EQ(readAll(s.ctx.folders.scanFolder() + "/knee.tif"), "picture knee.tif");

    QDir(s.ctx.folders.scanFolder()).removeRecursively();
    const FileSelection several = FileSelection::fromPaths(
        {picked.filePath("knee.tif"), picked.filePath("hand.jpeg"), picked.filePath("prior.dcm"), picked.filePath("README")});
    // Passing more than one path sets multiSelect, which selects the numbered naming.
    ASSERT_TRUE(several.multiSelect);
    inbox.OpenImage(several);
    QStringList names = s.inbox();
    names.sort();
    ASSERT_EQ(names.size(), 4);
    // After sorting, the leading digit gives the selection order 1 to 4, followed by digits and
    // dots and then the source extension in upper case. README has no extension, so its whole name
    // appears in that position.
    const char* expected[] = {"^1[0-9.]+\\.TIF$", "^2[0-9.]+\\.JPEG$", "^3[0-9.]+\\.DCM$", "^4[0-9.]+\\.README$"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(QRegularExpression(expected[i]).match(names[i]).hasMatch()) << names[i].toStdString();
    EXPECT_EQ(readAll(s.ctx.folders.scanFolder() + "/" + names[1]), "picture hand.jpeg");

    // Files under their own names: one that is missing is logged and the
    // others arrive.
    QDir(s.ctx.folders.scanFolder()).removeRecursively();
    const FileSelection withGap =
        FileSelection::fromPaths({picked.filePath("knee.tif"), picked.filePath("gone.tif"), picked.filePath("prior.dcm")});
    // The return value is the number of files copied; gone.tif is counted out and logged under
    // "MainForm DisplayImage".
    EXPECT_EQ(inbox.copyUnderOwnNames(withGap), 2);
    EXPECT_EQ(s.inbox(), QStringList({"knee.tif", "prior.dcm"}));
    EXPECT_TRUE(QString::fromUtf8(readAll(s.ctx.logger.errorLogPath())).contains("MainForm DisplayImage"));
    // The numbered copy stops at the first gap; what was copied stays.
    QDir(s.ctx.folders.scanFolder()).removeRecursively();
    // Numbered copying throws StationError at the missing file, and the copy already made,
    // numbered 1, stays in the inbox.
    EXPECT_THROW(inbox.OpenImage(withGap), StationError);
    ASSERT_EQ(s.inbox().size(), 1);
    EXPECT_TRUE(s.inbox().first().startsWith("1"));
}

TEST(DicomDatabaseImport, APatientRecordComesFromTheFileWithoutCarryingNamesOver)
{
    QTemporaryDir dir;
    ToolkitImage full = ToolkitImage::readDicom(dicomFile(dir.path(), "1.2.3.1", {"Doe^John^M", "P1"}));
    // The name is split at carets into last and first name. The ID, birth date, sex and body part
    // are read from their own attributes.
    const PatientRecord first = DicomDatabaseImport::patientOf(full);
    EXPECT_EQ(first.PatientID, "P1");
    EXPECT_EQ(first.LastName, "Doe");
    EXPECT_EQ(first.FirstName, "John");
    EXPECT_EQ(first.BirthDate, "19610203");
    EXPECT_EQ(first.Sex, "F");
    EXPECT_EQ(first.BodyPart, "HAND");
    // A name with a single component and an empty ID, which leaves PatientID out of the file.
    ToolkitImage single = ToolkitImage::readDicom(dicomFile(dir.path(), "1.2.3.2", {"Cher", ""}));
    single.removeAttribute(tag::PatientSex);
    single.removeAttribute(tag::BodyPartExamined);
    const PatientRecord second = DicomDatabaseImport::patientOf(single);
    EXPECT_EQ(second.LastName, "Cher");
    EXPECT_EQ(second.FirstName, "");
    // A missing PatientSex becomes a single blank, while a missing BodyPartExamined becomes an
    // empty string.
    EXPECT_EQ(second.Sex, " ");
    EXPECT_EQ(second.BodyPart, "");
}

// Several patients in one import, one file without patient ID: each patient
// is stored, each image filed under its own patient, the current study
// untouched.
TEST(DicomDatabaseImport, SeveralFilesGoUnderThePatientsTheyName)
{
    ImportStation s;
    const QString currentStudy = s.study.StudyInstanceUID;
    const QString a = dicomFile(s.picked.path(), "1.2.826.0.1.3680043.10.1", {"Doe^John", "P1"});
    const QString b = dicomFile(s.picked.path(), "1.2.826.0.1.3680043.10.2", {"Roe^Jane", "P2"});
    const QString c = dicomFile(s.picked.path(), "1.2.826.0.1.3680043.10.3", {"Solo", ""});
    const QString d = dicomFile(s.picked.path(), "1.2.826.0.1.3680043.10.4", {"Doe^John", "P1"});
    QSignalSpy finished(&s.import, &DicomDatabaseImport::importFinished);
    // Returns true because an import starts. importFinished carries the number of imported files
    // as its first value.
    ASSERT_TRUE(s.import.ImportDicomToDatabase(FileSelection::fromPaths({a, b, c, d})));
    ASSERT_TRUE(s.finishes(finished));
    EXPECT_EQ(finished.first().at(0).toInt(), 4);

    EXPECT_EQ(s.rowPatientOf("1.2.826.0.1.3680043.10.1"), "P1");
    EXPECT_EQ(s.rowPatientOf("1.2.826.0.1.3680043.10.2"), "P2");
    EXPECT_EQ(s.rowPatientOf("1.2.826.0.1.3680043.10.4"), "P1");
    ASSERT_TRUE(s.patient("P2"));
    EXPECT_EQ(s.patient("P2")->LastName, "Roe");
    EXPECT_EQ(s.patient("P2")->Birthdate, QDate(1961, 2, 3));
    // Without an ID: the ID the patient was stored under, in the row and in the file.
    const QString generated = s.rowPatientOf("1.2.826.0.1.3680043.10.3");
    // The file without an ID gets a 14-digit generated ID. The same ID appears in the image row,
    // in the patient table and in the stored file's PatientID.
    EXPECT_TRUE(QRegularExpression("^[0-9]{14}$").match(generated).hasMatch()) << generated.toStdString();
    ASSERT_TRUE(s.patient(generated));
    EXPECT_EQ(s.patient(generated)->LastName, "Solo");
    const ToolkitImage stored = ToolkitImage::readDicom(s.ctx.settings.ImageStore + "1.2.826.0.1.3680043.10.3.dcm");
    EXPECT_EQ(stored.patientId(), generated);
    // A file that needed nothing is stored as it came, transfer syntax and all.
    EXPECT_EQ(readAll(s.ctx.settings.ImageStore + "1.2.826.0.1.3680043.10.2.dcm"), readAll(b));
    // The study under way is another one and stays as it was.
    EXPECT_EQ(s.study.StudyInstanceUID, currentStudy);
    // The import fills in neither the current study nor the patient panel.
    EXPECT_EQ(s.panel.value(PatientPanel::PatientID), "4711");
}

TEST(DicomDatabaseImport, OneFileIsStoredAsItIs)
{
    ImportStation s;
    // An implicit little endian file without a patient ID: it still needs a generated ID in the
    // database row.
    const QString file = dicomFile(s.picked.path(), "1.2.826.0.1.3680043.10.7", {"Solo", ""}, ToolkitImage::implicitLittleEndian());
    QSignalSpy started(&s.import, &DicomDatabaseImport::importStarted);
    ASSERT_TRUE(s.import.ImportDicomToDatabase(FileSelection::fromPaths({file})));
    // A single file is finished before ImportDicomToDatabase returns, so the import is no longer
    // running and no importStarted was emitted.
    EXPECT_FALSE(s.import.running());
    EXPECT_TRUE(started.isEmpty());  // no progress window for one file
    EXPECT_EQ(readAll(s.ctx.settings.ImageStore + "1.2.826.0.1.3680043.10.7.dcm"), readAll(file));
    EXPECT_TRUE(QRegularExpression("^[0-9]{14}$").match(s.rowPatientOf("1.2.826.0.1.3680043.10.7")).hasMatch());
}

TEST(DicomDatabaseImport, BadFilesAreLoggedAndTheOthersImported)
{
    ImportStation s;
    const QString good = dicomFile(s.picked.path(), "1.2.826.0.1.3680043.10.8", {"Doe^John", "P1"});
    const QString escaping = dicomFile(s.picked.path(), "1.2.826.0.1.3680043.10.9", {"Roe^Jane", "P2"});
    {
        // A UID that would name a file outside the store.
        ToolkitImage image = ToolkitImage::readDicom(escaping);
        // A SOP instance UID containing path steps; storing the file under this name would leave
        // the image store.
        image.setAttribute(tag::SOPInstanceUID, "../../escaped");
        image.writeDicom(escaping);
    }
    const QString garbage = s.picked.filePath("garbage.dcm");
    // 600 bytes of 'x', which cannot be read as DICOM.
    writeText(garbage, QByteArray(600, 'x'));
    QSignalSpy finished(&s.import, &DicomDatabaseImport::importFinished);
    ASSERT_TRUE(s.import.ImportDicomToDatabase(FileSelection::fromPaths({garbage, escaping, good})));
    ASSERT_TRUE(s.finishes(finished));
    // Only the good file counts; each of the two bad files leaves one log line and nothing in the
    // store or the database.
    EXPECT_EQ(finished.first().at(0).toInt(), 1);
    EXPECT_EQ(s.stored(), QStringList{"1.2.826.0.1.3680043.10.8.dcm"});
    EXPECT_EQ(s.rows().size(), 1);
    EXPECT_FALSE(s.patient("P2"));  // nothing of a file that cannot be stored
    EXPECT_FALSE(QFile::exists(s.folder.path("escaped.dcm")));
    const QString log = QString::fromUtf8(readAll(s.ctx.logger.errorLogPath()));
    EXPECT_EQ(log.count("MainForm ImportDicomToDatabase"), 2);
}

// A long import advances file by file from the event loop: progress after
// each, other events in between, Cancel honoured before the next file.
TEST(DicomDatabaseImport, ProgressesFileByFileAndStopsWhenCancelled)
{
    ImportStation s;
    QStringList files;
    for (int i = 1; i <= 40; ++i)
        files << dicomFile(s.picked.path(), QStringLiteral("1.2.826.0.1.3680043.11.%1").arg(i), {"Doe^John", "P1"});
    QSignalSpy started(&s.import, &DicomDatabaseImport::importStarted);
    QSignalSpy progressed(&s.import, &DicomDatabaseImport::fileImported);
    QSignalSpy finished(&s.import, &DicomDatabaseImport::importFinished);
    // ticksBetweenFiles grows only while the import is running and after at least one file is
    // done. A positive value shows that other events ran between files.
    int ticks = 0, ticksBetweenFiles = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] {
        ++ticks;
        if (!progressed.isEmpty() && s.import.running())
            ++ticksBetweenFiles;
    });
    // A 0 ms timer fires on every pass of the event loop.
    other.start(0);
    ASSERT_TRUE(s.import.ImportDicomToDatabase(FileSelection::fromPaths(files)));
    // A second import is refused while the first is still running.
    EXPECT_FALSE(s.import.ImportDicomToDatabase(FileSelection::fromPaths(files)));  // one at a time
    // Connected after the start; this is still in time, because files are only processed once the
    // event loop runs. The cancel is requested on the tenth file.
    QObject::connect(&s.import, &DicomDatabaseImport::fileImported, [&](int done) {
        if (done == 10)
            s.import.cancel();
    });
    ASSERT_TRUE(s.finishes(finished));
    other.stop();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().first().toInt(), 40);
    // Exactly ten fileImported signals, numbered 1 to 10, show that the cancel took effect before
    // file 11.
    ASSERT_EQ(progressed.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(progressed[i].first().toInt(), i + 1);
    // The values are 10 done out of 40, followed by true; in both runs of this test the third
    // value is true after cancel() was called.
    EXPECT_EQ(finished.first(), (QVariantList{10, 40, true}));
    EXPECT_EQ(s.stored().size(), 10);
    EXPECT_GT(ticksBetweenFiles, 0);

    // A Cancel on the last file's progress ends the import once.
    QSignalSpy again(&s.import, &DicomDatabaseImport::importFinished);
    // files.mid(30) gives the last 10 files, so the handler above cancels on the final file's
    // progress signal.
    ASSERT_TRUE(s.import.ImportDicomToDatabase(FileSelection::fromPaths(files.mid(30))));
    ASSERT_TRUE(s.finishes(again));
    // One more pass of the event loop gives a second importFinished the chance to appear; the size
    // check then proves there was only one.
    QCoreApplication::processEvents();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.first(), (QVariantList{10, 10, true}));
}
