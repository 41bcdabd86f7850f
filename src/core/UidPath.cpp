/*
 * Checks that a UID holds only what DICOM allows, turns it into a file path directly inside a
 * folder, and escapes it for log lines. fileIn calls isValidUid and then checks the path it built,
 * and it uses printable in the message of each InvalidCall it throws.
 */
#include "core/UidPath.h"

#include "core/StationError.h"

#include <QDir>
#include <QFileInfo>

namespace station {

bool UidPath::isValidUid(const QString& uid)
{
    if (uid.isEmpty() || uid.size() > MaxUidLength)
        return false;
    // componentOpen is true once the current component has a digit: "1.2" passes, while ".1",
    // "1..2" and "1." fail.
    bool componentOpen = false;
    for (const QChar c : uid) {
        if (c == QLatin1Char('.')) {
            if (!componentOpen)
                return false;
            componentOpen = false;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            componentOpen = true;
        } else {
            return false;
        }
    }
    return componentOpen;
}

QString UidPath::printable(const QString& uid)
{
    QString shown;
    // The cut to 80 characters comes before escaping, and each control character grows to four
    // characters, so the result can be longer than 80.
    for (const QChar c : uid.left(80)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    if (uid.size() > 80)
        shown += QStringLiteral("...");
    return shown;
}

QString UidPath::fileIn(const QString& folder, const QString& uid, const QString& extension)
{
    if (!isValidUid(uid))
        throw StationError(StationError::InvalidCall, QStringLiteral("Invalid UID used as a file name: \"")
                                                          + printable(uid) + QLatin1Char('"'));
    const QString fileName = uid + extension;
    const QString path = QDir(folder).filePath(fileName);
    // A valid UID has no separator, but the extension comes from a caller:
    // the file must still sit directly in the folder.
    if (QFileInfo(path).fileName() != fileName
        || QDir::cleanPath(QFileInfo(path).absolutePath()) != QDir::cleanPath(QDir(folder).absolutePath()))
        throw StationError(StationError::InvalidCall,
                           QStringLiteral("File name leaves its folder: ") + printable(fileName));
    return path;
}

}  // namespace station
