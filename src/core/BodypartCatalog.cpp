/*
 * Reads the body-part list and picks its start-up index.
 */
#include "core/BodypartCatalog.h"

#include <QDir>
#include <QFile>

namespace station {

QStringList BodypartCatalog::read(const QString& appFolder)
{
    QStringList parts;
    QFile file(appFolder + QStringLiteral("/LUT/Bodyparts.ini"));
    // A missing or unreadable list gives no body parts.
    if (!file.open(QIODevice::ReadOnly))
        return parts;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        // Each line is taken as a folder name under LUT, so a line whose folder is absent is
        // dropped.
        if (QDir(appFolder + QStringLiteral("/LUT/") + line).exists())
            parts << line;
    }
    return parts;
}

int BodypartCatalog::initialSelection(int storedIndex, int count)
{
    if (storedIndex >= 0 && storedIndex < count)
        return storedIndex;
    // E.g. stored 5 with count 3 gives 0; count 0 gives -1.
    return count > 0 ? 0 : -1;
}

}  // namespace station
