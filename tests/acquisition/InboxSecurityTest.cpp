/*
 * Feeds the inbox DICOM files whose instance UIDs are paths or too long, along with symbolic links
 * and a FIFO, a file not named after its UID, and images of other patients. writeReceivedImage
 * builds each DICOM file from a fresh 24 x 16 TIFF. modeOf reads permission bits without following
 * links, so the tests can show that files outside the station keep their content and modes. After
 * tick(), each test checks the inbox, failed and store folders, the thumbnails, the image rows and
 * the error log.
 */
#include "PipelineStation.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace station;
using Station = test::PipelineStation;

namespace {

// A small DICOM image whose SOP Instance UID is whatever the sender put
// there, of the current patient unless another is named.
void writeReceivedImage(Station& s, const QString& path, const QString& uid, const QString& patientId = "4711",
                        const QString& patientName = {})
{
    // Every call overwrites the same picture.tif, which is only a source and is never placed in
    // the inbox.
    const QString picture = s.folder.path("picture.tif");
    test::writeTiff(picture, test::patternSamples(24, 16, 1, 900), {16, false, false, 1, 0});
    ToolkitImage image;
    image.importPicture(picture);
    image.setStudyUid("1.2.3.4");
    image.setInstanceUid(uid);
    // A null patientId, as QString() gives, writes no PatientID element at all; an empty but
    // non-null one would still be written.
    if (!patientId.isNull())
        image.setAttribute(tag::PatientID, patientId);
    if (!patientName.isEmpty())
        image.setAttribute(tag::PatientName, patientName);
    image.writeDicom(path);
}

mode_t modeOf(const QString& path)
{
    // Zero-initialised so that a path lstat cannot read yields mode 0.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Keeps the setuid, setgid, sticky and permission bits and drops the file type, so a regular
    // file's 0104755 becomes 04755.
    return info.st_mode & 07777;
}

}  // namespace

TEST(InboxSecurity, ADicomFileWhoseUidIsNoUidGoesToFailedAndNothingIsWrittenOutsideTheStation)
{
    Station s;
    const QString outside = s.folder.path("outside");
    QDir().mkpath(outside);
    // "../../../outside/evil" seen from the image store, and a UID beyond 64 characters.
    const QString escape = QDir(s.ctx.settings.ImageStore).relativeFilePath(outside + "/evil");
    writeReceivedImage(s, s.folder.path("station/scans/received.dcm"), escape);
    // The 15-character prefix plus 60 sevens makes 75 characters.
    writeReceivedImage(s, s.folder.path("station/scans/long.dcm"), "1.2.840.113619." + QString(60, '7'));
    s.tick();

    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_EQ(s.failed(), (QStringList{"long.dcm", "received.dcm"}));
    // No file appears outside or in the store: a refused UID produces a file nowhere.
    EXPECT_TRUE(QDir(outside).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(s.ctx.settings.ImageStore).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(s.thumbnails.isEmpty());
    EXPECT_EQ(s.imageRows(), 0);
    // The message is expected once per refused file.
    EXPECT_EQ(s.errorLog().count("Invalid SOP Instance UID"), 2) << s.errorLog().toStdString();
}

TEST(InboxSecurity, LinksAndOtherNonFilesAreRemovedNeverFollowedOpenedOrChanged)
{
    Station s;
    const QString outside = s.folder.path("outside");
    QDir().mkpath(outside);
    test::writeTiff(outside + "/picture.tif", test::patternSamples(24, 16, 1, 900), {16, false, false, 1, 0});
    writeReceivedImage(s, outside + "/image.dcm", "1.2.3.4.5.6");
    // writeFile and readFile take paths from the station folder, so ../outside reaches the folder
    // made above.
    s.folder.writeFile("../outside/setuid", "program");
    ::chmod(QFile::encodeName(outside + "/setuid").constData(), 04755);
    ::chmod(QFile::encodeName(outside + "/picture.tif").constData(), 0444);
    // The content is saved before the ticks so it can be compared afterwards, showing the link
    // target was not rewritten.
    const QByteArray pictureBefore = s.folder.readFile("../outside/picture.tif");

    const QString scans = s.ctx.folders.scanFolder();
    // Five links with inbox-like names point at a setuid program (twice), a picture, a DICOM file
    // and a missing target.
    QFile::link(outside + "/setuid", scans + "/a.tif.done");
    QFile::link(outside + "/setuid", scans + "/b.bmp");
    QFile::link(outside + "/picture.tif", scans + "/c.tif");
    QFile::link(outside + "/image.dcm", scans + "/d.dcm");
    QFile::link(outside + "/nothing", scans + "/e.jpg");
    // A FIFO named like a TIFF: opening it for reading would block until a writer appears, so it
    // has to be removed without being opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(scans + "/f.tif").constData(), 0644), 0);
    for (int i = 0; i < 3; ++i)
        s.tick(1);

    EXPECT_TRUE(s.inboxEntries().isEmpty()) << s.inboxEntries().join(", ").toStdString();
    // Unchanged modes, content and existence of the targets show none was followed to change,
    // rewrite or remove it.
    EXPECT_EQ(modeOf(outside + "/setuid"), mode_t(04755));
    EXPECT_EQ(modeOf(outside + "/picture.tif"), mode_t(0444));
    EXPECT_EQ(s.folder.readFile("../outside/picture.tif"), pictureBefore);
    EXPECT_TRUE(QFileInfo::exists(outside + "/image.dcm"));
    EXPECT_TRUE(s.stored().isEmpty());
    EXPECT_TRUE(s.failed().isEmpty());
    EXPECT_EQ(s.imageRows(), 0);
    EXPECT_EQ(s.errorLog().count("Not a regular file, removed from the scan folder: "), 5) << s.errorLog().toStdString();
}

TEST(InboxDicomFiles, AFileWhoseNameIsNotItsUidIsStoredUnderItsUidSoThatEveryoneFindsIt)
{
    Station s;
    // A name with spaces that differs from the UID; the store must name the file after its UID.
    writeReceivedImage(s, s.folder.path("station/scans/crop of knee.dcm"), "1.2.3.4.77");
    s.tick();
    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_EQ(s.stored(), QStringList{"1.2.3.4.77.dcm"});
    // ImageStore is joined to the file name without a separator, so it ends with one.
    EXPECT_EQ(s.thumbnails, QStringList{s.ctx.settings.ImageStore + "1.2.3.4.77.dcm"});
    EXPECT_EQ(s.imageRows(), 1);

    // A second file of that UID under yet another name: a copy with a new UID.
    writeReceivedImage(s, s.folder.path("station/scans/again.dcm"), "1.2.3.4.77");
    s.tick();
    // A second file with a UID already in use is neither dropped nor written over: two files are
    // stored.
    ASSERT_EQ(s.stored().size(), 2);
    for (const QString& name : s.stored())
        EXPECT_EQ(ToolkitImage::readDicom(s.ctx.settings.ImageStore + name).instanceUid() + ".dcm", name);
    EXPECT_EQ(s.imageRows(), 2);
}

// Any node may send any patient's image: it is shown, but its row names the
// patient it carries, where the browser, the clean-up and the send find it,
// never the patient on screen.
TEST(InboxDicomFiles, AnImageOfAnotherPatientIsShownButRegisteredUnderThatPatient)
{
    Station s;
    // Three senders: another patient with a name, one with no PatientID element, and the current
    // ID padded with spaces.
    writeReceivedImage(s, s.folder.path("station/scans/other.dcm"), "1.2.3.4.80", "0815", "Other^Olga");
    writeReceivedImage(s, s.folder.path("station/scans/nameless.dcm"), "1.2.3.4.81", QString());
    writeReceivedImage(s, s.folder.path("station/scans/own.dcm"), "1.2.3.4.82", " 4711 ");
    s.tick(4);

    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_EQ(s.stored().size(), 3);
    EXPECT_EQ(s.thumbnails.size(), 3);
    s.db->OpenPatientDatabase();
    const auto owners = s.db->QueryPatientDatabase([](PatientDatabase& d) {
        QMap<QString, QString> owner;
        for (const ImageRecord& r : d.imagesOfStudy("1.2.3.4"))
            owner.insert(r.InstanceUID, r.FKeyPatID1);
        return owner;
    });
    ASSERT_TRUE(owners);
    ASSERT_EQ(owners->size(), 3);
    EXPECT_EQ(owners->value("1.2.3.4.80"), "0815");
    // Without an ID the image gets a patient of its own, as a file import gives it.
    EXPECT_NE(owners->value("1.2.3.4.81"), "4711");
    // The padded " 4711 " still matches the current patient, so the surrounding spaces are not
    // part of the key.
    EXPECT_EQ(owners->value("1.2.3.4.82"), "4711");
    s.db->OpenPatientDatabase();
    // The other patient must exist as a row of its own, holding the name the image carried.
    const auto other = s.db->QueryPatientDatabase([](PatientDatabase& d) { return d.patientById("0815"); });
    ASSERT_TRUE(other && *other);
    EXPECT_EQ((*other)->LastName, "Other");
    EXPECT_EQ(s.panel.value(PatientPanel::PatientID), "4711") << "the current patient stays";
}
