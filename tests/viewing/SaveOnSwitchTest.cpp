/*
 * Tests SaveOnSwitch, which writes an edited image into Export and then moves it over the stored
 * file in ImageStore. SaveStation points ImageStore at dcmImg under the app folder, and
 * storedImage writes the unedited file there. blockReplacement turns the stored path into a
 * non-empty folder so the move fails, and unblock turns it back into a file. A successful move
 * clears SavedImagePath. A failed one leaves a copy in keptFolder and a log line, which settle,
 * recover or the next save moves later. The window width read back from tag 0x0028,0x1051 shows
 * which edit reached the stored file.
 */
#include "ToolImages.h"
#include "core/StationError.h"
#include "core/StationFolders.h"
#include "support/TestStation.h"
#include "viewing/SaveOnSwitch.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace station;
using test::toolImage;

namespace {

struct SaveStation : test::TestStation {
    SaveStation()
    {
        // The trailing slash is needed because stored() appends the UID directly.
        context().settings.ImageStore = appFolder() + QStringLiteral("/dcmImg/");
        QDir().mkpath(context().settings.ImageStore);
        // Export is created here because every save writes into it.
        QDir().mkpath(context().folders.exportFolder());
    }
    QString stored(const QString& uid) { return context().settings.ImageStore + uid + QStringLiteral(".dcm"); }
};

// The stored file of an image, written as it was before the user edited it.
ToolkitImage storedImage(SaveStation& station, int width)
{
    ToolkitImage image = toolImage(width, 8, [](int x, int) { return x; });
    // The file is written before any edit, so the stored window width is the original one.
    image.writeDicom(station.stored(image.instanceUid()));
    return image;
}

// Makes the stored file impossible to replace: a folder of that name with something in it.
void blockReplacement(const QString& storedPath)
{
    // Removing the file and making a non-empty folder with the same name makes any replacing move
    // onto this path fail.
    QFile::remove(storedPath);
    QDir().mkpath(storedPath);
    QFile blocker(storedPath + QStringLiteral("/x"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

void unblock(const QString& storedPath, const QByteArray& oldContent)
{
    // The folder and its blocker are removed, and the given bytes are written back, so the path is
    // a plain file again.
    QDir(storedPath).removeRecursively();
    QFile file(storedPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(oldContent);
}

}  // namespace

TEST(SaveCurrentImage, WritesIntoExportAndTheMoveReplacesTheStoredFile)
{
    SaveStation station;
    ToolkitImage image = storedImage(station, 10);
    image.display().windowWidth = 1234;
    // storeDisplayState puts the edited window width into the image, so save writes it out.
    image.storeDisplayState();
    SaveOnSwitch saving(station.context());
    const QString path = saving.save(image, station.context().folders.exportFolder());
    EXPECT_EQ(path, station.context().folders.exportFolder() + QLatin1Char('/') + image.instanceUid() + ".dcm");
    EXPECT_EQ(saving.SavedImagePath, path);
    EXPECT_EQ(saving.StoredImagePath, station.stored(image.instanceUid()));
    // After a successful move the export file is gone and SavedImagePath is cleared, so the same
    // move is never attempted twice.
    EXPECT_TRUE(saving.moveSavedOverStored());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ToolkitImage::readDicom(station.stored(image.instanceUid())).attributeInt(0x0028, 0x1051), 1234);
    EXPECT_TRUE(saving.SavedImagePath.isEmpty());
}

TEST(SaveCurrentImage, EditedImageWhoseMoveFailsIsKeptLoggedAndMovedLater)
{
    SaveStation station;
    ToolkitImage image = storedImage(station, 12);
    const QString stored = station.stored(image.instanceUid());
    QFile old(stored);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray oldContent = old.readAll();
    old.close();

    image.display().windowWidth = 555;
    image.storeDisplayState();
    SaveOnSwitch saving(station.context());
    saving.save(image, station.context().folders.exportFolder());
    // The path is blocked after save, so writing into Export succeeds and only the move fails.
    blockReplacement(stored);
    EXPECT_FALSE(saving.moveSavedOverStored());

    const QString kept = saving.keptFolder() + QLatin1Char('/') + image.instanceUid() + ".dcm";
    EXPECT_TRUE(QFile::exists(kept));
    const QString log = QString::fromUtf8(station.readFile("Logs/Error.log"));
    EXPECT_TRUE(log.contains(kept)) << log.toStdString();
    // The log line names both the kept copy's path and the command that failed.
    EXPECT_TRUE(log.contains("MainForm SaveCurrentImage"));

    // The exit empties "Export"; the kept copy survives it and a later run moves it.
    StationFolders::emptyFolder(station.context().folders.exportFolder());
    // Moving the Export files to ImageStore at exit must not touch the kept copy either.
    station.context().folders.moveExportDicomsToImageStore(station.context().settings.ImageStore);
    EXPECT_TRUE(QFile::exists(kept));
    unblock(stored, oldContent);
    SaveOnSwitch nextRun(station.context());
    // A new SaveOnSwitch settles the kept copy on its own: an empty list means nothing is left,
    // and the stored file now has width 555.
    EXPECT_TRUE(nextRun.settle().isEmpty());
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_EQ(ToolkitImage::readDicom(stored).attributeInt(0x0028, 0x1051), 555);
}

TEST(SaveCurrentImage, HandedOverMoveThatTheCallerCouldNotDoIsSettledAtTheNextSave)
{
    SaveStation station;
    ToolkitImage first = storedImage(station, 14);
    ToolkitImage second = storedImage(station, 16);
    first.display().windowWidth = 777;
    first.storeDisplayState();
    SaveOnSwitch saving(station.context());
    saving.save(first, station.context().folders.exportFolder());
    // handOver gives the pending move to the caller as source and target and clears
    // SavedImagePath, so saving will not repeat it itself.
    const PendingMove pending = saving.handOver();
    EXPECT_TRUE(saving.SavedImagePath.isEmpty());
    // The caller's own move failed: blocked at that moment, free again later.
    blockReplacement(pending.target);
    EXPECT_FALSE(StationFolders::moveReplacing(pending.source, pending.target));
    unblock(pending.target, QByteArray("old"));

    // Saving another image first settles the handed-over move that is still pending, so the export
    // file disappears and the stored file gets width 777.
    saving.save(second, station.context().folders.exportFolder());
    EXPECT_FALSE(QFile::exists(pending.source));
    EXPECT_EQ(ToolkitImage::readDicom(pending.target).attributeInt(0x0028, 0x1051), 777);
}

TEST(SaveCurrentImage, NewerSaveReplacesAnOlderKeptCopyOfTheSameImage)
{
    SaveStation station;
    ToolkitImage image = storedImage(station, 18);
    const QString stored = station.stored(image.instanceUid());
    SaveOnSwitch saving(station.context());
    image.display().windowWidth = 100;
    image.storeDisplayState();
    saving.save(image, station.context().folders.exportFolder());
    blockReplacement(stored);
    // This move fails and keeps a copy with width 100, while the stored file is restored as "old".
    saving.moveSavedOverStored();
    unblock(stored, QByteArray("old"));
    image.display().windowWidth = 200;
    image.storeDisplayState();
    // The next save settles the kept copy first; the newer edit then replaces it.
    saving.save(image, station.context().folders.exportFolder());
    EXPECT_TRUE(saving.moveSavedOverStored());
    EXPECT_EQ(ToolkitImage::readDicom(stored).attributeInt(0x0028, 0x1051), 200);
    // The kept folder is empty afterwards, so the older copy cannot later overwrite width 200.
    EXPECT_TRUE(QDir(saving.keptFolder()).entryList(QDir::Files).isEmpty());
}

TEST(SaveCurrentImage, StoredFileMissingIsRecoveredFromExportOrKept)
{
    SaveStation station;
    SaveOnSwitch saving(station.context());
    const QString stored = station.stored(QStringLiteral("1.2.3"));
    // The stored file for UID 1.2.3 is missing; recover copies the kept file into dcmImg, and for
    // a UID with no saved file anywhere it returns false.
    station.writeFile("Export/kept/1.2.3.dcm", "kept");
    EXPECT_TRUE(saving.recover(stored));
    EXPECT_EQ(station.readFile("dcmImg/1.2.3.dcm"), "kept");
    EXPECT_FALSE(saving.recover(station.stored(QStringLiteral("9.9"))));
}

TEST(SaveCurrentImage, AnImageWhoseUidIsAPathIsNeverWrittenOutsideItsFolders)
{
    SaveStation station;
    ToolkitImage image = toolImage(10, 8, [](int x, int) { return x; });
    const QString outside = station.path("outside");
    QDir().mkpath(outside);
    // The UID is a relative path from Export to outside/evil. save must throw StationError, write
    // nothing there and leave both paths empty.
    image.setInstanceUid(QDir(station.context().folders.exportFolder()).relativeFilePath(outside + "/evil"));
    SaveOnSwitch saving(station.context());
    EXPECT_THROW(saving.save(image, station.context().folders.exportFolder()), StationError);
    EXPECT_TRUE(QDir(outside).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(saving.SavedImagePath.isEmpty());
    EXPECT_TRUE(saving.StoredImagePath.isEmpty());
}
