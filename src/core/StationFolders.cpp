#include "core/StationFolders.h"

#include "core/StationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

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
    const QDir inbox(scanFolder());
    const QStringList files = inbox.entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (files.isEmpty())
        return moved;
    QDir().mkpath(scanFailedFolder());
    for (const QString& name : files) {
        const QString target = freeName(scanFailedFolder(), name);
        if (QFile::rename(inbox.filePath(name), target)) {
            moved << name;
            logger.logError(StationError::Explanatory,
                            QStringLiteral("File left in the scan folder by an earlier run moved to scans/failed: ")
                                + QFileInfo(target).fileName(),
                            source);
        } else {
            logger.logError(StationError::PathFileAccessError,
                            QStringLiteral("Path/File access error: ") + name, source);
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
        if (!name.right(3).toUpper().endsWith(QLatin1String("DCM")))
            continue;
        const QString target = QDir(imageStore).filePath(name);
        if (QFile::exists(target))
            continue;
        if (moveReplacing(exportDir.filePath(name), target))
            moved << name;
    }
    return moved;
}

void StationFolders::emptyFolder(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        QFile::remove(path);
    }
}

bool StationFolders::moveReplacing(const QString& source, const QString& target)
{
    if (!QFile::exists(source))
        return false;
    // rename(2) replaces the target atomically on one file system.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    // Across file systems: copy beside the target, then swap it in.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return false;
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(source);
    return true;
}

QString StationFolders::freeName(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(fileName);
    if (!QFileInfo::exists(candidate))
        return candidate;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

}  // namespace station
