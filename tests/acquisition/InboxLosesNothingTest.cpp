#include "PipelineStation.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/mount.h>

using namespace station;
using Station = test::PipelineStation;

namespace {

void writeReceivedImage(const QString& picture, const QString& path, const QString& uid)
{
    test::writeTiff(picture, test::patternSamples(24, 16, 1, 900), {16, false, false, 1, 0});
    ToolkitImage image;
    image.importPicture(picture);
    image.setStudyUid("1.2.3.4");
    image.setInstanceUid(uid);
    image.writeDicom(path);
}

// A small file system of its own under a folder, for as long as the test runs.
struct SmallDisk {
    QString folder;
    bool mounted = false;
    SmallDisk(const QString& where, const char* size) : folder(where)
    {
        QDir().mkpath(folder);
        mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                          (QByteArray("size=") + size).constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }
    // Writes until the disk refuses; returns the filler to remove it again.
    QString fill() const
    {
        const QString filler = folder + "/filler";
        QFile file(filler);
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray block(64 * 1024, 'x');
            while (file.write(block) == block.size() && file.flush()) {
            }
            const QByteArray byte(1, 'x');
            while (file.write(byte) == 1 && file.flush()) {
            }
        }
        return filler;
    }
};

}  // namespace

TEST(InboxLosesNothing, ARowThatCannotBeWrittenLeavesNoImageFileAndThePictureWaitsInFailed)
{
    Station s;
    test::writeTiff(s.folder.path("station/scans/exposure.tif"), test::patternSamples(32, 32, 1, 1000), {16, false, false, 1, 0});
    s.tick(1);
    // Another process holds the database for itself longer than the station waits.
    QProcess holder;
    holder.start("sqlite3", {s.ctx.folders.patientDatabase()});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE;\nINSERT INTO Patient (PATID) VALUES ('HOLD');\nSELECT 'held';\n");
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    s.tick(1);
    holder.write("ROLLBACK;\n.quit\n");
    holder.waitForFinished();

    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_EQ(s.failed(), QStringList{"exposure.tif"});
    EXPECT_TRUE(QDir(s.ctx.settings.ImageStore).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(s.thumbnails.isEmpty());
    EXPECT_EQ(s.imageRows(), 0);
    EXPECT_TRUE(s.errorLog().contains("Mainform AddImages2Database")) << s.errorLog().toStdString();
}

TEST(InboxLosesNothing, OnAFullDiskNoPictureIsLostAndNoImageFileIsLeftWithoutItsRow)
{
    QTemporaryDir store;
    std::unique_ptr<SmallDisk> disk;
    // The station folder (database, inbox, logs) on a small disk, the image store elsewhere.
    Station s([&](SettingsStore& settings) { settings.setText("Position", "ImageStorageDir", store.path()); },
              [&](const QString& stationFolder) { disk = std::make_unique<SmallDisk>(stationFolder, "4m"); });
    if (!disk->mounted)
        GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root or CAP_SYS_ADMIN): the full disk is not tried";
    test::writeTiff(s.folder.path("station/scans/exposure.tif"), test::patternSamples(64, 64, 1, 1000), {16, false, false, 1, 0});
    writeReceivedImage(s.folder.path("picture.tif"), s.folder.path("station/scans/received.dcm"), "1.2.3.4.99");
    s.tick(1);
    const QString filler = disk->fill();
    s.tick(1);
    QFile::remove(filler);

    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_EQ(s.failed(), (QStringList{"exposure.tif", "received.dcm"}));
    EXPECT_TRUE(QDir(store.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(s.imageRows(), 0);
    // With room again, the pictures come back through the inbox as new.
    for (const QString& name : s.failed())
        QFile::rename(s.ctx.folders.scanFailedFolder() + "/" + name, s.ctx.folders.scanFolder() + "/" + name);
    s.tick();
    EXPECT_EQ(s.stored().size(), 2);
    EXPECT_EQ(s.imageRows(), 2);
    disk.reset();
}

TEST(InboxLosesNothing, ADicomFileThatCannotBeStoredOrIsNoImageWaitsInFailedAndNeverEntersTheStore)
{
    Station s;
    writeReceivedImage(s.folder.path("picture.tif"), s.folder.path("station/scans/received.dcm"), "1.2.3.4.5");
    s.folder.writeFile("scans/damaged.dcm", QByteArray(132, '\0').replace(128, 4, "DICM") + QByteArray(300, '\x7f'));
    s.folder.writeFile("scans/text.dcm", "This is no image at all.\n");
    // The store cannot take files: it is a file itself.
    QDir(s.ctx.settings.ImageStore).removeRecursively();
    QFile blocker(s.ctx.settings.ImageStore.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s.tick();
    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_EQ(s.failed(), (QStringList{"damaged.dcm", "received.dcm", "text.dcm"}));
    EXPECT_EQ(s.imageRows(), 0);

    // With a store again, the damaged files still never enter it.
    QFile::remove(s.ctx.settings.ImageStore.chopped(1));
    QDir().mkpath(s.ctx.settings.ImageStore);
    for (const QString& name : s.failed())
        QFile::rename(s.ctx.folders.scanFailedFolder() + "/" + name, s.ctx.folders.scanFolder() + "/" + name);
    s.tick();
    EXPECT_EQ(s.stored(), QStringList{"1.2.3.4.5.dcm"});
    EXPECT_EQ(s.failed(), (QStringList{"damaged.dcm", "text.dcm"}));
}

TEST(InboxLosesNothing, ANameNearTheLimitANameThatIsNoTextAndAMultiPagePictureAllFindTheirPlace)
{
    Station s;
    const QString longName = QString(250, QChar('n')) + ".tif";
    s.folder.writeFile("scans/failed/" + longName, "an older failure");
    s.folder.writeFile("scans/" + longName, "this is no picture");
    // "Röntgen.tif" as an old Latin-1 system names it: the bytes are no UTF-8.
    const QString staged = s.folder.path("staged.tif");
    test::writeTiff(staged, test::patternSamples(16, 16, 1, 500), {16, false, false, 1, 0});
    const QByteArray rawName = QFile::encodeName(s.ctx.folders.scanFolder()) + "/R\xf6ntgen.tif";
    ASSERT_EQ(::rename(QFile::encodeName(staged).constData(), rawName.constData()), 0);
    test::writeMultiPageTiff(s.folder.path("station/scans/pages.tif"), test::patternSamples(20, 20, 1, 700), 3);
    for (int i = 0; i < 4; ++i)
        s.tick(1);

    EXPECT_TRUE(s.inboxEntries().isEmpty()) << s.inboxEntries().join(", ").toStdString();
    EXPECT_EQ(s.failed().size(), 2);  // the long name twice, the second under a name that fits
    EXPECT_EQ(s.stored().size(), 2);  // the picture whose name was no text, and page 1 of three
    EXPECT_TRUE(s.errorLog().contains("File name is not valid UTF-8, renamed in the scan folder to: R_ntgen.tif"));
    EXPECT_TRUE(s.errorLog().contains("pages.tif holds 3 pictures: the first was imported, the others were ignored"));
}
