#include "acquisition/ScanFolderWatcher.h"

#include "acquisition/ImportJournal.h"
#include "core/ErrorGuard.h"
#include "core/FileWriteProbe.h"
#include "core/FolderListing.h"
#include "core/StationFolders.h"
#include "core/UidPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace station {

namespace {
const QString kSource = QStringLiteral("Mainform Timer1_Timer");

// Deleting needs no permission on the file itself: nothing about it (nor,
// were it a link, about anything elsewhere) is changed on the way.
void forceRemove(const QString& path)
{
    QFile::remove(path);
}
}  // namespace

ScanFolderWatcher::ScanFolderWatcher(StationContext& context, InboxImporter& importer)
    : ctx_(context), importer_(importer)
{
}

QString ScanFolderWatcher::extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toUpper();
}

ScanFolderWatcher::FileClass ScanFolderWatcher::classify(const QString& fileName)
{
    const QString ext = extensionOf(fileName);
    if (ext == QLatin1String("DONE"))
        return FileClass::Marker;
    if (ext == QLatin1String("TIFF") || ext == QLatin1String("TIF") || ext == QLatin1String("BMP")
        || ext == QLatin1String("JPG"))
        return FileClass::Picture;
    if (ext == QLatin1String("DCM"))
        return FileClass::Dicom;
    return FileClass::Other;
}

void ScanFolderWatcher::status(const QString& text)
{
    if (setStatusText)
        setStatusText(text);
}

void ScanFolderWatcher::pump()
{
    if (processEvents)
        processEvents();
}

int ScanFolderWatcher::unchangedTicks(const QString& name, qint64 size, const QDateTime& modified)
{
    // Stands in for the archive attribute of freshly written files: the first
    // tick only notes the file; a later tick takes it if nothing changed.
    auto it = seen_.find(name);
    if (it == seen_.end() || it->size != size || it->modified != modified) {
        seen_.insert(name, Seen{size, modified, 0});
        return 0;
    }
    return ++it->unchangedTicks;
}

bool ScanFolderWatcher::writerDone(const QString& name, const QString& path, int unchanged)
{
    if (unchanged < 1)
        return false;
    switch (FileWriteProbe::check(path)) {
    case FileWriteProbe::State::Free:
        return true;
    case FileWriteProbe::State::OpenForWriting:
        // A writer that pauses longer than a tick still holds its file open.
        return false;
    case FileWriteProbe::State::Unknown:
        break;
    }
    if (!leaseFallbackLogged_) {
        leaseFallbackLogged_ = true;
        ctx_.logger.logError(StationError::Explanatory,
                             QStringLiteral("Whether %1 is still being written cannot be told (no file lease); files "
                                            "like it are taken after standing still for %2 ticks")
                                 .arg(UidPath::printable(name))
                                 .arg(UnleasableTicks),
                             kSource);
    }
    return unchanged >= UnleasableTicks;
}

void ScanFolderWatcher::Timer1_Timer()
{
    ErrorGuard guard(ctx_.logger, kSource);
    if (setTimerEnabled)
        setTimerEnabled(false);

    const StationFolders& folders = ctx_.folders;
    guard.step([&] {
        for (const QString& f : {folders.scanFolder(), folders.scanFailedFolder(), folders.scanDebugFolder()})
            if (!QDir(f).exists() && !QDir().mkpath(f))
                throw StationError(StationError::PathNotFound, QStringLiteral("Path not found: ") + f);
    });

    QList<FolderListing::Entry> entries;
    guard.step([&] { entries = FolderListing::read(folders.scanFolder()); });
    guard.step([&] {
        const bool anyFile = std::any_of(entries.begin(), entries.end(), [](const FolderListing::Entry& e) {
            return e.kind != FolderListing::Kind::Folder;
        });
        if (!anyFile)
            return;
        for (const FolderListing::Entry& entry : entries)
            if (entry.kind != FolderListing::Kind::Folder && classify(entry.name) == FileClass::Marker)
                FolderListing::remove(folders.scanFolder(), entry);
    });

    // Forget files that are gone, so a new file of the same name starts over.
    for (auto it = seen_.begin(); it != seen_.end();) {
        const bool present = std::any_of(entries.begin(), entries.end(),
                                         [&](const FolderListing::Entry& e) { return e.name == it.key(); });
        it = present ? std::next(it) : seen_.erase(it);
    }

    for (const FolderListing::Entry& entry : entries)
        guard.step([&] { handleEntry(entry); });

    status(QString());
    if (setTimerEnabled)
        setTimerEnabled(true);
}

void ScanFolderWatcher::handleEntry(const FolderListing::Entry& listed)
{
    pump();
    const QString scan = ctx_.folders.scanFolder();
    if (listed.kind == FolderListing::Kind::Folder)
        return;
    // Looked at again: events may have run, and the entry may have changed.
    const FolderListing::Entry entry = listed.nameIsText ? FolderListing::entry(scan, listed.name) : listed;
    if (entry.name.isEmpty() || entry.kind == FolderListing::Kind::Folder)
        return;  // taken away meanwhile (marker clean-up, another reader)
    const QString name = entry.name;
    if (entry.kind == FolderListing::Kind::Other) {
        // A link, FIFO, socket or device is never opened, changed or followed.
        FolderListing::remove(scan, entry);
        seen_.remove(name);
        ctx_.logger.logError(StationError::Explanatory,
                             QStringLiteral("Not a regular file, removed from the scan folder: ") + UidPath::printable(name),
                             kSource);
        return;
    }
    if (!entry.nameIsText) {
        // No text can name it: it gets a name that is, and is handled at a later tick.
        const QString renamed = QFileInfo(StationFolders::freeName(scan, name)).fileName();
        FolderListing::rename(scan, entry, renamed);
        ctx_.logger.logError(StationError::Explanatory,
                             QStringLiteral("File name is not valid UTF-8, renamed in the scan folder to: ") + renamed,
                             kSource);
        return;
    }
    const QString path = QDir(scan).filePath(name);

    const bool stable = writerDone(name, path, unchangedTicks(name, entry.size, entry.modified));
    if (entry.size == 0) {
        // An empty file may be one whose writer has not written yet: deleting
        // it at first sight would throw the writer's data away. It goes once
        // it stayed empty for a whole tick.
        if (!stable)
            return;
        ctx_.debug(QStringLiteral("Deleting image ") + name + QStringLiteral(" from scan directory (filesize = 0)"));
        forceRemove(path);
        seen_.remove(name);
        return;
    }
    if (!stable)
        return;

    switch (classify(name)) {
    case FileClass::Marker:
        forceRemove(path);
        seen_.remove(name);
        return;
    case FileClass::Picture: {
        status(messageText ? messageText(13) : QString());
        pump();
        ctx_.debug(QStringLiteral("Import/Convert ") + name + QStringLiteral(" to DICOM."));
        const QString uid = importer_.ImportImage(path, name);
        seen_.remove(name);
        if (!uid.isEmpty()) {
            finish(path, QStringLiteral("picture"));
            status(QString());
            return;
        }
        moveToFailed(path, name);
        return;
    }
    case FileClass::Dicom: {
        status(messageText ? messageText(14) : QString());
        const bool imported = importer_.ImportDicom(path, name);
        pump();
        seen_.remove(name);
        // A DICOM file that could not be imported is kept, like a picture:
        // it may be the only copy of a received image.
        if (imported)
            finish(path, QStringLiteral("dicom"));
        else
            moveToFailed(path, name);
        importer_.CheckFreeSpace();
        status(QString());
        return;
    }
    case FileClass::Other:
        return;
    }
}

void ScanFolderWatcher::moveToFailed(const QString& path, const QString& name)
{
    ctx_.logger.logError(StationError::Explanatory, QStringLiteral("Import of image failed!"), QString());
    // A free name in "failed": an older failure of the same name must not
    // keep this file cycling through the inbox.
    StationFolders::moveToFreeName(path, ctx_.folders.scanFailedFolder(), name);
    ImportJournal(ctx_.AppFolder).end();
}

void ScanFolderWatcher::finish(const QString& path, const QString&)
{
    // The ".done" name first: should the deletion fail, a later tick deletes
    // the marker instead of importing the file a second time.
    const QString done = path + QStringLiteral(".done");
    const QString current =
        std::rename(QFile::encodeName(path).constData(), QFile::encodeName(done).constData()) == 0 ? done : path;
    ctx_.debug(QStringLiteral("Delete ") + current);
    forceRemove(current);
    // The picture is gone: its import is complete.
    ImportJournal(ctx_.AppFolder).end();
}

}  // namespace station
