/*
 * Maps an image key to appFolder/icons/<key>.svg and loads that file as an icon, or returns an
 * empty icon when the file does not exist.
 */
#include "ui/StationIcons.h"

#include <QFileInfo>

namespace station {

QString StationIcons::path(const QString& appFolder, const QString& imageKey)
{
    return appFolder + QStringLiteral("/icons/") + imageKey + QStringLiteral(".svg");
}

QIcon StationIcons::icon(const QString& appFolder, const QString& imageKey)
{
    const QString file = path(appFolder, imageKey);
    return QFileInfo::exists(file) ? QIcon(file) : QIcon();
}

}  // namespace station
