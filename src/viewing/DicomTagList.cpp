#include "viewing/DicomTagList.h"

#include "core/StationError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace station {

bool DicomTagList::load(const QString& appFolder)
{
    QFile file(filePath(appFolder));
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(StationError::PermissionDenied, QStringLiteral("Permission denied"));
    const QString text = QString::fromUtf8(file.readAll());
    rows_.clear();
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(';'));
        Row row;
        row.key = fields.value(0);
        row.description = fields.value(1);
        row.value = fields.value(2);
        rows_ << row;
    }
    return true;
}

void DicomTagList::save(const QString& appFolder) const
{
    // Written whole under a temporary name, so a crash in the middle keeps
    // the previous list instead of an empty one.
    QSaveFile file(filePath(appFolder));
    if (!file.open(QIODevice::WriteOnly))
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error"));
    for (const Row& row : rows_)
        file.write((row.key + QLatin1Char(';') + row.description + QLatin1Char(';') + row.value + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit())
        throw StationError(StationError::DiskFull, QStringLiteral("Disk full"));
}

void DicomTagList::setValue(int row, const QString& value)
{
    if (row >= 0 && row < rows_.size())
        rows_[row].value = value;
}

bool DicomTagList::parseKey(const QString& key, quint16* group, quint16* element)
{
    const QStringList parts = key.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return false;
    bool okGroup = false, okElement = false;
    const uint g = parts[0].trimmed().toUInt(&okGroup, 16);
    const uint e = parts[1].trimmed().toUInt(&okElement, 16);
    if (!okGroup || !okElement || g > 0xFFFF || e > 0xFFFF)
        return false;
    *group = quint16(g);
    *element = quint16(e);
    return true;
}

}  // namespace station
