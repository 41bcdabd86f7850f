#pragma once

#include <QIcon>
#include <QString>

namespace station {

// The pictograms of the station's buttons: scalable drawings under
// AppFolder/icons, named by the image key of the button ("xray", "cut", ...).
class StationIcons {
public:
    static QString path(const QString& appFolder, const QString& imageKey);
    // An empty icon when the drawing is missing: the button keeps its caption.
    static QIcon icon(const QString& appFolder, const QString& imageKey);
};

}  // namespace station
