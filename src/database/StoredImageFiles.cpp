#include "database/StoredImageFiles.h"

#include "core/UidPath.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace station {

StoredImageFiles::StoredImageFiles(const QString& appFolder, const QString& imageStore, const QString& instanceUid)
{
    if (!UidPath::isValidUid(instanceUid))
        return;
    dicomFile_ = UidPath::fileIn(imageStore, instanceUid, QStringLiteral(".dcm"));
    thumbnail_ = UidPath::fileIn(imageStore, instanceUid, QStringLiteral(".jpg"));
    rawFile_ = UidPath::fileIn(appFolder + QStringLiteral("/RAW"), instanceUid, QStringLiteral(".raw"));
}

bool StoredImageFiles::isProtected() const
{
    return hasValidUid() && (isReadOnly(dicomFile_) || isReadOnly(thumbnail_));
}

bool StoredImageFiles::remove(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QByteArray name = QFile::encodeName(path);
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
}

bool StoredImageFiles::isReadOnly(const QString& path)
{
    // The mode bits, not access(): the station may run as a user whom no
    // permission stops, and the protection is the user's marking.
    struct stat file {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &file) != 0 || S_ISLNK(file.st_mode))
        return false;
    return (file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace station
