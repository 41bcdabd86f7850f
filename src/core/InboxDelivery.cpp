#include "core/InboxDelivery.h"

#include "core/StationError.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace station {

QString InboxDelivery::temporaryPath(const QString& fileName) const
{
    QDir().mkpath(scanFolder_);
    return QDir(scanFolder_).filePath(fileName + QLatin1Char('.')
                                      + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".partial"));
}

QString InboxDelivery::commit(const QString& temporary, const QString& fileName) const
{
    const QString target = QDir(scanFolder_).filePath(fileName);
    if (QFile::exists(target) || !QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        throw StationError(StationError::FileAlreadyExists, QStringLiteral("File already exists: ") + fileName);
    }
    return target;
}

QString InboxDelivery::deliverCopy(const QString& sourcePath, const QString& fileName) const
{
    const QString temporary = temporaryPath(fileName);
    if (!QFile::copy(sourcePath, temporary)) {
        QFile::remove(temporary);
        throw StationError(QFile::exists(sourcePath) ? StationError::PathFileAccessError : StationError::FileNotFound,
                           QStringLiteral("Cannot copy %1 into the scan folder").arg(sourcePath));
    }
    return commit(temporary, fileName);
}

QString InboxDelivery::deliverBytes(const QByteArray& data, const QString& fileName) const
{
    const QString temporary = temporaryPath(fileName);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
        file.close();
        QFile::remove(temporary);
        throw StationError(StationError::DiskFull, QStringLiteral("Cannot write %1 into the scan folder").arg(fileName));
    }
    file.close();
    return commit(temporary, fileName);
}

}  // namespace station
