#include "core/StationFolders.h"

#include "core/AtomicFile.h"
#include "core/FolderListing.h"
#include "core/StationError.h"
#include "core/UidPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace station {

namespace {
bool makeOneLevel(const QString& path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    return QDir().mkdir(path);
}
}  // namespace

QStringList StationFolders::createStartFolders(const QString& imageStore) const
{
    QStringList failed;
    QString store = imageStore;
    while (store.size() > 1 && store.endsWith(QLatin1Char('/')))
        store.chop(1);
    for (const QString& folder : {exportFolder(), defaultImageStore(), store, scanFolder(), scanFailedFolder(),
                                  scanDebugFolder(), processingFolder()}) {
        if (!makeOneLevel(folder))
            failed << folder;
    }
    return failed;
}

QStringList StationFolders::createRawFolders() const
{
    QStringList failed;
    for (const QString& folder : {rawFolder(), rawFailedFolder()})
        if (!makeOneLevel(folder))
            failed << folder;
    return failed;
}

QStringList StationFolders::moveInboxLeftovers(const Logger& logger, const QString& source) const
{
    QStringList moved;
    const QList<FolderListing::Entry> entries = FolderListing::read(scanFolder());
    if (entries.isEmpty())
        return moved;
    QDir().mkpath(scanFailedFolder());
    for (const FolderListing::Entry& entry : entries) {
        if (entry.kind == FolderListing::Kind::Folder)
            continue;
        if (entry.kind == FolderListing::Kind::Other) {
            FolderListing::remove(scanFolder(), entry);
            logger.logError(StationError::Explanatory,
                            QStringLiteral("Not a regular file, removed from the scan folder: ") + entry.name, source);
            continue;
        }
        // A marker names a file that was handled already: nothing to keep.
        if (entry.name.endsWith(QStringLiteral(".done"), Qt::CaseInsensitive)) {
            FolderListing::remove(scanFolder(), entry);
            continue;
        }
        try {
            QString target;
            if (entry.nameIsText) {
                target = moveToFreeName(QDir(scanFolder()).filePath(entry.name), scanFailedFolder(), entry.name);
            } else {
                // Its bytes are no text: it is renamed on the way, so that it can be named at all.
                target = freeName(scanFailedFolder(), entry.name);
                const QByteArray from = QFile::encodeName(scanFolder()) + '/' + entry.encodedName;
                if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                                RENAME_NOREPLACE) != 0)
                    AtomicFile::fail(errno, QStringLiteral("move"), target);
            }
            moved << entry.name;
            logger.logError(StationError::Explanatory,
                            QStringLiteral("File left in the scan folder by an earlier run moved to scans/failed: ")
                                + QFileInfo(target).fileName(),
                            source);
        } catch (const StationError& error) {
            logger.logError(error.number(), error.description(), source);
        }
    }
    return moved;
}

bool StationFolders::ensurePatientDatabase() const
{
    if (QFile::exists(patientDatabase()))
        return true;
    if (!QFile::exists(patientDatabaseTemplate()))
        throw StationError(StationError::FileNotFound, QStringLiteral("File not found: defaultlocal.mdb"));
    // The write-ahead log of a database that is gone would be replayed into
    // the fresh copy.
    QFile::remove(patientDatabase() + QStringLiteral("-wal"));
    QFile::remove(patientDatabase() + QStringLiteral("-shm"));
    // Copy under a temporary name first so a crash never leaves half a database.
    const QString partial = patientDatabase() + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(patientDatabaseTemplate(), partial) || !QFile::rename(partial, patientDatabase())) {
        QFile::remove(partial);
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: local.mdb"));
    }
    QFile(patientDatabase()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

bool StationFolders::ensurePatientIdSeed() const
{
    if (QFile::exists(patientIdSeedFile()))
        return true;
    QFile file(patientIdSeedFile());
    if (!file.open(QIODevice::WriteOnly))
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: PatID.txt"));
    file.write(" 110 \r\n");
    return true;
}

QStringList StationFolders::moveExportDicomsToImageStore(const QString& imageStore) const
{
    QStringList moved;
    const QDir exportDir(exportFolder());
    for (const QString& name : exportDir.entryList(QDir::Files)) {
        // Only images saved back under their UID belong in the store.
        if (name.size() < 5 || name.at(name.size() - 4) != QLatin1Char('.') || name.right(3).toUpper() != QLatin1String("DCM"))
            continue;
        const QString uid = name.chopped(4);
        if (!UidPath::isValidUid(uid))
            continue;
        const QString target = UidPath::fileIn(imageStore, uid, name.right(4));
        if (QFile::exists(target))
            continue;
        if (moveReplacing(exportDir.filePath(name), target))
            moved << name;
    }
    return moved;
}

void StationFolders::emptyFolder(const QString& folder)
{
    // Removing an entry needs no permission on the file itself, so nothing
    // is ever changed on it (nor, through a link, on anything elsewhere).
    for (const FolderListing::Entry& entry : FolderListing::read(folder))
        FolderListing::remove(folder, entry);
}

bool StationFolders::moveReplacing(const QString& source, const QString& target)
{
    if (FolderListing::entry(QFileInfo(source).absolutePath(), QFileInfo(source).fileName()).name.isEmpty())
        return false;
    // rename(2) replaces the target atomically on one file system (a link is
    // moved itself).
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    // Across file systems: a copy swapped in beside the target, then the source goes.
    try {
        AtomicFile::copyFile(source, target);
    } catch (const StationError&) {
        return false;
    }
    QFile::remove(source);
    return true;
}

namespace {
// The name with its base shortened until it fits the file system.
QString fitted(const QString& base, const QString& tail)
{
    QString shortened = base;
    while (!shortened.isEmpty() && QFile::encodeName(shortened + tail).size() > StationFolders::MaxNameBytes) {
        shortened.chop(1);
        if (!shortened.isEmpty() && shortened.back().isHighSurrogate())
            shortened.chop(1);
    }
    return shortened + tail;
}
}  // namespace

QString StationFolders::freeName(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    const QFileInfo info(fileName);
    QString base = info.completeBaseName();
    QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    if (QFile::encodeName(suffix + QStringLiteral(" (999999)")).size() >= MaxNameBytes) {
        base = fileName;  // an absurdly long extension is no extension
        suffix.clear();
    }
    QString candidate = dir.filePath(fitted(base, suffix));
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
        return candidate;
    for (int n = 2;; ++n) {
        candidate = dir.filePath(fitted(base, QStringLiteral(" (%1)%2").arg(n).arg(suffix)));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QString StationFolders::moveToFreeName(const QString& source, const QString& folder, const QString& fileName)
{
    for (int attempt = 0;; ++attempt) {
        const QString target = freeName(folder, fileName);
        if (::renameat2(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                        RENAME_NOREPLACE) == 0)
            return target;
        // Taken between the look and the move: look again.
        if (errno != EEXIST || attempt > 100)
            AtomicFile::fail(errno, QStringLiteral("move ") + fileName + QStringLiteral(" to"), folder);
    }
}

}  // namespace station
