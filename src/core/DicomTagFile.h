#pragma once

#include "core/DicomTagRow.h"

#include <QList>
#include <QString>
#include <optional>

namespace station {

// AppFolder/DicomTags.dat: the user's own DICOM attributes as
// "key;description;value" lines ending in CR LF, UTF-8.
class DicomTagFile {
public:
    static QString path(const QString& appFolder) { return appFolder + QStringLiteral("/DicomTags.dat"); }

    // Nothing when the file is missing. Throws StationError when it exists
    // but cannot be read.
    static std::optional<QList<DicomTagRow>> load(const QString& appFolder);
    // Replaces the file with the rows in order, whole or not at all. Throws
    // StationError.
    static void save(const QString& appFolder, const QList<DicomTagRow>& rows);
};

}  // namespace station
