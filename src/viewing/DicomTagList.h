#pragma once

#include "core/DicomTagFile.h"

#include <QList>
#include <QString>

namespace station {

// The user's own DICOM attributes with the values written into images, kept
// between runs in DicomTags.dat as "key;description;value" lines.
class DicomTagList {
public:
    using Row = DicomTagRow;

    static QString filePath(const QString& appFolder) { return DicomTagFile::path(appFolder); }

    // LoadTags: false when the file is missing (rows untouched). Throws
    // StationError when the file exists but cannot be read.
    bool load(const QString& appFolder);
    // SaveTags: replaces the file with the rows in order. Throws StationError.
    void save(const QString& appFolder) const;

    const QList<Row>& rows() const { return rows_; }
    QList<Row>& rows() { return rows_; }
    void setValue(int row, const QString& value);
    // The group and element of a row's key; false when the key is not two
    // hexadecimal numbers joined by "|".
    static bool parseKey(const QString& key, quint16* group, quint16* element);

private:
    QList<Row> rows_;
};

}  // namespace station
