/*
 * Holds the user's tag rows in memory, loads and saves them through DicomTagFile, and turns a
 * row's key into a group and element pair.
 */
#include "viewing/DicomTagList.h"

#include "core/StationError.h"

#include <QStringList>

namespace station {

bool DicomTagList::load(const QString& appFolder)
{
    std::optional<QList<Row>> rows = DicomTagFile::load(appFolder);
    if (!rows)
        return false;
    rows_ = std::move(*rows);
    return true;
}

void DicomTagList::save(const QString& appFolder) const
{
    DicomTagFile::save(appFolder, rows_);
}

void DicomTagList::setValue(int row, const QString& value)
{
    // A row index out of range is ignored without notice.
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
    // Example: "0010|1010" gives group 0x0010 and element 0x1010; "10000|0" fails because the
    // group exceeds 16 bits.
    if (!okGroup || !okElement || g > 0xFFFF || e > 0xFFFF)
        return false;
    *group = quint16(g);
    *element = quint16(e);
    return true;
}

}  // namespace station
