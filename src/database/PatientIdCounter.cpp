/*
 * Keeps the patient number in memory and in its text file: load takes the last of the file's
 * numbers, and advance raises the value by one and rewrites the file only when the file already
 * exists, so without a file the count lives only in memory.
 */
#include "database/PatientIdCounter.h"

#include "core/StationError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace station {

bool PatientIdCounter::fileExists() const
{
    return QFile::exists(path_);
}

bool PatientIdCounter::load()
{
    QFile file(path_);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(StationError::PermissionDenied, QStringLiteral("Permission denied"));
    // Blanks, line breaks and commas all separate numbers, so the seed text " 7 \r\n" yields the
    // single text "7".
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList numbers = QString::fromLatin1(file.readAll()).split(separators, Qt::SkipEmptyParts);
    for (const QString& text : numbers) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            throw StationError(StationError::TypeMismatch, QStringLiteral("Type mismatch"));
        // The lower bound admits negative 16-bit numbers, and a value such as 40000 throws
        // Overflow; numbers read before a failing one have already set value_.
        if (n < -32768 || n > Largest)
            throw StationError(StationError::Overflow, QStringLiteral("Overflow"));
        value_ = int(n);
    }
    return true;
}

void PatientIdCounter::advance()
{
    if (!canAdvance())
        throw StationError(StationError::Overflow, QStringLiteral("Overflow"));
    ++value_;
    if (!fileExists())
        return;
    // As the seed is written: the number between blanks, CR LF.
    QSaveFile file(path_);
    // QSaveFile writes to a temporary file and replaces the counter file only on commit, so a
    // failed write leaves the old file content in place.
    if (!file.open(QIODevice::WriteOnly))
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: PatID.txt"));
    file.write(QByteArray(" ") + QByteArray::number(value_) + " \r\n");
    if (!file.commit())
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: PatID.txt"));
}

}  // namespace station
