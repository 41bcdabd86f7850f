/*
 * Checks StationFolders, which creates the station's working folders, seeds start files from
 * templates, moves leftovers from the scan inbox into scans/failed, and on exit moves edited DICOM
 * files from Export into the image store. BodypartCatalog is checked here as well. Moves into
 * failed never overwrite: a taken name gets a counter suffix, and the result is kept within 255
 * bytes. Links found in the inbox or in Export are removed as links, and the files they point to
 * stay untouched.
 */
#include "core/BodypartCatalog.h"
#include "core/StationError.h"
#include "core/StationFolders.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace station;

TEST(StartFolders, AreCreatedOneLevelAtATime)
{
    test::TestStation station;
    StationFolders folders(station.appFolder());
    // createStartFolders returns the folders it could not create, so empty means all exist; for
    // no/such/store only the store's last level is attempted, and because no/such is missing that
    // one folder is reported.
    EXPECT_TRUE(folders.createStartFolders(folders.defaultImageStore() + "/").isEmpty());
    for (const char* f : {"Export", "dcmImg", "scans", "scans/failed", "scans/debug", "processing"})
        EXPECT_TRUE(QDir(station.path(QString("station/") + f)).exists()) << f;
    // Only the last level of a configured store is created.
    EXPECT_EQ(folders.createStartFolders(station.path("no/such/store/")).size(), 1);
    // RAW and RAW/failed are created the same way.
    EXPECT_TRUE(folders.createRawFolders().isEmpty());
    EXPECT_TRUE(QDir(station.path("station/RAW/failed")).exists());
}

TEST(InboxLeftovers, AreMovedToFailedWithOneLogLineEachNeverDeleted)
{
    test::TestStation station;
    StationFolders folders(station.appFolder());
    folders.createStartFolders(folders.defaultImageStore());
    station.writeFile("scans/exposure 1.tif", "TIFFDATA");
    station.writeFile("scans/2.dcm", "DICM");
    station.writeFile("scans/failed/2.dcm", "older");
    // Each leftover is moved, never deleted, and logged under the given source; 2.dcm finds its
    // name taken in failed and becomes "2 (2).dcm".
    const QStringList moved = folders.moveInboxLeftovers(station.context().logger, "MainForm Form_Load");
    EXPECT_EQ(moved.size(), 2);
    EXPECT_TRUE(QDir(folders.scanFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(station.readFile("scans/failed/exposure 1.tif"), "TIFFDATA");
    EXPECT_EQ(station.readFile("scans/failed/2.dcm"), "older");
    EXPECT_EQ(station.readFile("scans/failed/2 (2).dcm"), "DICM");
    EXPECT_EQ(station.readFile("Logs/Error.log").count("MainForm Form_Load\r\n"), 2);
}

TEST(StartFiles, PatientIdSeedAndDatabaseTemplateCopy)
{
    test::TestStation station;
    StationFolders folders(station.appFolder());
    folders.ensurePatientIdSeed();
    // The seed is written as " 110 " with CRLF, and an existing file is left as it is.
    EXPECT_EQ(station.readFile("PatID.txt"), " 110 \r\n");
    station.writeFile("PatID.txt", " 512 \r\n");
    folders.ensurePatientIdSeed();
    EXPECT_EQ(station.readFile("PatID.txt"), " 512 \r\n");

    // Without defaultlocal.mdb there is nothing to copy, so StationError is thrown; an existing
    // local.mdb is never replaced.
    EXPECT_THROW(folders.ensurePatientDatabase(), StationError);  // no template
    station.writeFile("defaultlocal.mdb", "template");
    folders.ensurePatientDatabase();
    EXPECT_EQ(station.readFile("local.mdb"), "template");
    station.writeFile("local.mdb", "live data");
    folders.ensurePatientDatabase();
    EXPECT_EQ(station.readFile("local.mdb"), "live data");
}

TEST(ExitChores, ExportDicomsMoveUnlessTheStoreHasThemThenExportIsEmptied)
{
    test::TestStation station;
    StationFolders folders(station.appFolder());
    folders.createStartFolders(folders.defaultImageStore());
    const QString store = folders.defaultImageStore() + "/";
    station.writeFile("Export/1.2.3.dcm", "edited");
    station.writeFile("Export/1.2.4.DCM", "edited too");
    station.writeFile("Export/note.txt", "x");
    station.writeFile("dcmImg/1.2.4.DCM", "stored");
    // Only 1.2.3.dcm moves: the store already holds 1.2.4.DCM and keeps its own copy, and note.txt
    // is not moved.
    const QStringList moved = folders.moveExportDicomsToImageStore(store);
    EXPECT_EQ(moved, QStringList{"1.2.3.dcm"});
    EXPECT_EQ(station.readFile("dcmImg/1.2.3.dcm"), "edited");
    EXPECT_EQ(station.readFile("dcmImg/1.2.4.DCM"), "stored");
    station.writeFile("Export/readonly.dcm", "ro");
    QFile::setPermissions(station.path("station/Export/readonly.dcm"), QFileDevice::ReadOwner);
    // emptyFolder also removes a file that its owner may only read.
    StationFolders::emptyFolder(folders.exportFolder());
    EXPECT_TRUE(QDir(folders.exportFolder()).entryList(QDir::Files).isEmpty());
}

TEST(SharedMove, ReplacesAnExistingTarget)
{
    test::TestStation station;
    station.writeFile("a.dcm", "new");
    station.writeFile("b.dcm", "old");
    EXPECT_TRUE(StationFolders::moveReplacing(station.path("station/a.dcm"), station.path("station/b.dcm")));
    EXPECT_EQ(station.readFile("b.dcm"), "new");
    EXPECT_FALSE(QFile::exists(station.path("station/a.dcm")));
    // A missing source makes moveReplacing return false.
    EXPECT_FALSE(StationFolders::moveReplacing(station.path("station/a.dcm"), station.path("station/b.dcm")));
}

TEST(Bodyparts, OnlyLinesWithAPresetFolderInFileOrder)
{
    test::TestStation station;
    station.writeFile("LUT/Bodyparts.ini", "Thorax\r\nMissing\r\n\r\nHand\r\n");
    QDir().mkpath(station.path("station/LUT/Thorax"));
    QDir().mkpath(station.path("station/LUT/Hand"));
    // Missing has no preset folder and the blank line is skipped, so only Thorax and Hand remain,
    // in file order.
    EXPECT_EQ(BodypartCatalog::read(station.appFolder()), (QStringList{"Thorax", "Hand"}));
    EXPECT_EQ(BodypartCatalog::initialSelection(1, 2), 1);
    // An index that is not below the count selects the first entry, and an empty list gives -1.
    EXPECT_EQ(BodypartCatalog::initialSelection(2, 2), 0);  // index equal to the count
    EXPECT_EQ(BodypartCatalog::initialSelection(0, 0), -1);
    test::TestStation empty;
    EXPECT_TRUE(BodypartCatalog::read(empty.appFolder()).isEmpty());
}

TEST(ExitChores, EmptyingAFolderRemovesLinksThemselvesAndChangesNothingTheyPointTo)
{
    test::TestStation station;
    StationFolders folders(station.appFolder());
    folders.createStartFolders(folders.defaultImageStore());
    station.writeFile("../outside/program", "x");
    const QByteArray program = QFile::encodeName(station.path("outside/program"));
    ::chmod(program.constData(), 04755);
    QFile::link(station.path("outside/program"), folders.exportFolder() + "/link.dcm");
    station.writeFile("Export/readonly.dcm", "ro");
    ::chmod(QFile::encodeName(folders.exportFolder() + "/readonly.dcm").constData(), 0444);
    StationFolders::emptyFolder(folders.exportFolder());
    EXPECT_TRUE(QDir(folders.exportFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(program.constData(), &info), 0);
    // The mode bits, set-user-id included, are unchanged after the link was removed.
    EXPECT_EQ(info.st_mode & 07777, mode_t(04755));
}

TEST(InboxLeftovers, LinksAreRemovedMarkersDeletedAndEveryNameFindsAFreeNameThatFits)
{
    test::TestStation station;
    StationFolders folders(station.appFolder());
    folders.createStartFolders(folders.defaultImageStore());
    station.writeFile("../outside/picture.tif", "outside");
    QFile::link(station.path("outside/picture.tif"), folders.scanFolder() + "/link.tif");
    // A .done marker is deleted instead of being moved.
    station.writeFile("scans/imported.tif.done", "");
    // A name of 255 bytes whose twin already waits in "failed": " (2)" must still fit.
    const QString longName = QString(251, QChar(0x0078)) + ".tif";
    station.writeFile("scans/" + longName, "first");
    station.writeFile("scans/failed/" + longName, "older");
    const QStringList moved = folders.moveInboxLeftovers(station.context().logger, "MainForm Form_Load");
    EXPECT_EQ(moved, QStringList{longName});
    EXPECT_TRUE(QDir(folders.scanFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                    .filter(QRegularExpression("^(?!failed$|debug$)")).isEmpty());
    EXPECT_EQ(station.readFile("../outside/picture.tif"), "outside");
    const QStringList failed = QDir(folders.scanFailedFolder()).entryList(QDir::Files);
    // failed holds the older copy and the renamed one; neither the link nor the marker is among
    // them.
    ASSERT_EQ(failed.size(), 2);
    for (const QString& name : failed)
        EXPECT_LE(QFile::encodeName(name).size(), 255);
    // The removed link is logged by its name.
    EXPECT_TRUE(station.readFile("Logs/Error.log").contains("Not a regular file, removed from the scan folder: link.tif"));
}
