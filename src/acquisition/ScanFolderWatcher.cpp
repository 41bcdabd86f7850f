#include "acquisition/ScanFolderWatcher.h"

#include "core/ErrorGuard.h"
#include "core/FileWriteProbe.h"
#include "core/StationFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station {

namespace {
const QString kSource = QStringLiteral("Mainform Timer1_Timer");

void forceRemove(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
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

bool ScanFolderWatcher::settled(const QString& name, qint64 size, const QDateTime& modified)
{
    // Stands in for the archive attribute of freshly written files: the first
    // tick only notes the file; a later tick takes it if nothing changed.
    auto it = seen_.find(name);
    if (it == seen_.end() || it->size != size || it->modified != modified) {
        seen_.insert(name, Seen{size, modified});
        return false;
    }
    return true;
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

    QStringList files;
    guard.step([&] {
        files = QDir(folders.scanFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    });
    guard.step([&] {
        if (files.isEmpty())
            return;
        for (const QString& name : files)
            if (classify(name) == FileClass::Marker)
                forceRemove(QDir(folders.scanFolder()).filePath(name));
    });

    // Forget files that are gone, so a new file of the same name starts over.
    for (auto it = seen_.begin(); it != seen_.end();)
        it = files.contains(it.key()) ? std::next(it) : seen_.erase(it);

    for (const QString& name : files)
        guard.step([&] { handleFile(name); });

    status(QString());
    if (setTimerEnabled)
        setTimerEnabled(true);
}

void ScanFolderWatcher::handleFile(const QString& name)
{
    pump();
    const QString path = QDir(ctx_.folders.scanFolder()).filePath(name);
    const QFileInfo info(path);
    if (!info.exists())
        return;  // taken away meanwhile (marker clean-up, another reader)

    bool stable = settled(name, info.size(), info.lastModified());
    // A writer that pauses longer than a tick still holds its file open.
    if (stable && FileWriteProbe::check(path) == FileWriteProbe::State::OpenForWriting)
        stable = false;
    if (info.size() == 0) {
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
        ctx_.logger.logError(StationError::Explanatory, QStringLiteral("Import of image failed!"), QString());
        // A free name in "failed": an older failure of the same name must not
        // keep this picture cycling through the inbox.
        const QString target = StationFolders::freeName(ctx_.folders.scanFailedFolder(), name);
        if (!QFile::rename(path, target))
            throw StationError(StationError::PathFileAccessError,
                               QStringLiteral("Path/File access error: cannot move ") + name + QStringLiteral(" to scans/failed"));
        return;
    }
    case FileClass::Dicom:
        status(messageText ? messageText(14) : QString());
        importer_.ImportDicom(path, name);
        pump();
        seen_.remove(name);
        finish(path, QStringLiteral("dicom"));
        importer_.CheckFreeSpace();
        status(QString());
        return;
    case FileClass::Other:
        return;
    }
}

void ScanFolderWatcher::finish(const QString& path, const QString&)
{
    // The ".done" name first: should the deletion fail, a later tick deletes
    // the marker instead of importing the file a second time.
    const QString done = path + QStringLiteral(".done");
    const QString current = QFile::rename(path, done) ? done : path;
    ctx_.debug(QStringLiteral("Delete ") + current);
    forceRemove(current);
}

}  // namespace station
