/*
 * Packs files with libzip in three steps: open with truncation, add each file as a file source
 * under its bare name, and close, which is when libzip reads the sources and writes the data. Any
 * failure discards the archive and returns libzip's text followed by the path concerned; packed is
 * set only after a successful close.
 */
#include "output/ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace station {

namespace {

QString archiveError(zip_t* archive) { return QString::fromLocal8Bit(zip_strerror(archive)); }

}  // namespace

ZipArchive::Result ZipArchive::pack(const QString& archivePath, const QStringList& files)
{
    Result result;
    if (files.isEmpty())
        return result;

    int code = 0;
    // ZIP_TRUNCATE empties an existing archive, so none of its old entries are kept.
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        result.error = QString::fromLocal8Bit(zip_error_strerror(&error)) + QStringLiteral(": ") + archivePath;
        zip_error_fini(&error);
        return result;
    }
    for (const QString& file : files) {
        // A length of 0 reads the file to its end when the archive is closed.
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, 0);
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        // With ZIP_FL_OVERWRITE a later file with the same base name replaces the earlier entry
        // instead of failing; packed counts the list, not the entries.
        if (!source || zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            result.error = archiveError(archive) + QStringLiteral(": ") + file;
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            return result;
        }
    }
    if (zip_close(archive) != 0) {
        result.error = archiveError(archive) + QStringLiteral(": ") + archivePath;
        zip_discard(archive);
        return result;
    }
    result.packed = int(files.size());
    return result;
}

}  // namespace station
