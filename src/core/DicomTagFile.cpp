/*
 * Loads and saves the user's DICOM attribute rows as semicolon-separated UTF-8 lines.
 */
#include "core/DicomTagFile.h"

#include "core/StationError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace station {

std::optional<QList<DicomTagRow>> DicomTagFile::load(const QString& appFolder)
{
    QFile file(path(appFolder));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(StationError::PermissionDenied, QStringLiteral("Permission denied"));
    const QString text = QString::fromUtf8(file.readAll());
    QList<DicomTagRow> rows;
    // Splitting on CR LF means the file needs those line ends; empty lines, including the one
    // after the last CR LF, are skipped.
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(';'));
        // value() gives empty strings for missing fields, so a short line still makes a row;
        // fields past the third are dropped.
        rows << DicomTagRow{fields.value(0), fields.value(1), fields.value(2)};
    }
    return rows;
}

void DicomTagFile::save(const QString& appFolder, const QList<DicomTagRow>& rows)
{
    // Written whole under a temporary name, so a crash in the middle keeps
    // the previous list instead of an empty one.
    QSaveFile file(path(appFolder));
    if (!file.open(QIODevice::WriteOnly))
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error"));
    for (const DicomTagRow& row : rows)
        file.write((row.key + QLatin1Char(';') + row.description + QLatin1Char(';') + row.value + QStringLiteral("\r\n")).toUtf8());
    // Any commit failure is reported as disk full, and the previous file stays as it was.
    if (!file.commit())
        throw StationError(StationError::DiskFull, QStringLiteral("Disk full"));
}

}  // namespace station
