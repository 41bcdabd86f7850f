/*
 * Copies chosen files into the scan folder so that a file appears there only when complete. Each
 * copy goes to a uniquely named ".partial" file, is flushed to disk, made writable by its owner
 * and then renamed to its final name. OpenImage and copyUnderOwnNames both go through copy and
 * differ in naming and in how a failure is handled.
 */
#include "acquisition/InboxFileCopy.h"

#include "core/ErrorGuard.h"
#include "dicom_toolkit/NewUID.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace station {

namespace {

bool syncFile(const QString& path)
{
    // False when the file cannot be opened or fsync fails, so the caller treats an unflushed copy
    // as a failed one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

QString InboxFileCopy::inboxName(int index, const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Example: index 2 and "scan.jpg" give "2", a new UID and ".JPG"; "README", with no dot, gives
    // ".README".
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toUpper();
    return QString::number(index) + NewUID() + QLatin1Char('.') + extension;
}

QString InboxFileCopy::copy(const QString& source, const QString& name) const
{
    // A name containing "/" or equal to "." or ".." could lead outside the scan folder and is
    // refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        throw StationError(StationError::InvalidCall, QStringLiteral("Invalid file name: ") + name);
    if (!QFileInfo(source).isFile())
        throw StationError(StationError::FileNotFound, QStringLiteral("File not found: ") + source);
    QDir().mkpath(scanFolder_);
    const QString target = QDir(scanFolder_).filePath(name);
    // Eight hex digits of a random UUID keep two copies under the same name from sharing one
    // partial file.
    const QString partial = target + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(8)
                            + QStringLiteral(".partial");
    if (!QFile::copy(source, partial) || !syncFile(partial)) {
        QFile::remove(partial);
        throw StationError(StationError::PathFileAccessError,
                           QStringLiteral("Path/File access error: %1 cannot be copied into the scan folder").arg(source));
    }
    // A copy is read-only when its source is; the watcher must be able to
    // remove it once handled.
    QFile::setPermissions(partial, QFile::permissions(partial) | QFileDevice::WriteOwner);
    // rename replaces a waiting file of the same name in one step, so the watcher never sees the
    // target half written.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        throw StationError(StationError::PathFileAccessError,
                           QStringLiteral("Path/File access error: %1 cannot be replaced").arg(target));
    }
    return target;
}

void InboxFileCopy::OpenImage(const FileSelection& selection) const
{
    // A single selection keeps its own name; a multiple one numbers its files from 1.
    if (!selection.multiSelect) {
        for (int i = 0; i < selection.count(); ++i)
            copy(selection.path(i), selection.names.at(i));
        return;
    }
    for (int i = 0; i < selection.count(); ++i)
        copy(selection.path(i), inboxName(i + 1, selection.names.at(i)));
}

int InboxFileCopy::copyUnderOwnNames(const FileSelection& selection) const
{
    ErrorGuard guard(logger_, QStringLiteral("MainForm DisplayImage"));
    int copied = 0;
    for (int i = 0; i < selection.count(); ++i)
        if (guard.step([&] { copy(selection.path(i), selection.names.at(i)); }))
            ++copied;
    return copied;
}

}  // namespace station
