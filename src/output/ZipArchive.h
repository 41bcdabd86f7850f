#pragma once

#include <QString>
#include <QStringList>

namespace station {

// A ZIP archive written in one go with libzip: the files are packed flat,
// under their own names (UTF-8), deflated. libzip writes to a temporary file
// beside the archive and renames it when complete, so a failed run never
// leaves half an archive under the final name.
class ZipArchive {
public:
    struct Result {
        int packed = 0;       // files in the archive; 0 when nothing was written
        QString error;        // libzip's text when the archive could not be written
        bool ok() const { return error.isEmpty(); }
    };

    // Replaces archivePath by an archive of the files. No files: nothing is
    // written and packed is 0.
    static Result pack(const QString& archivePath, const QStringList& files);
};

}  // namespace station
