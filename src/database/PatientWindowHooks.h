#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace station {

// A saved image waiting to replace its file in the image store.
struct PendingMove {
    QString source;
    QString target;
};

// The parts of the main window that the patient and image operations drive:
// the comment box, captions, toolbar and status bar, the exposure strip and
// the viewer. The window fills in what it has; an empty hook is skipped.
struct PatientWindowHooks {
    std::function<QString()> commentText;
    std::function<void(const QString&)> setCommentText;
    std::function<void(const QString&)> setCaption;
    // The secondary display's window, called only when it is enabled.
    std::function<void(const QString&)> setSecondaryCaption;
    // The image key of the first button of the X-ray toolbar ("xray").
    std::function<void(const QString&)> setXrayButtonImage;
    // Status bar panels 1 to 4.
    std::function<void(int, const QString&)> setStatusText;

    // Ending a study in the window, in this order.
    std::function<void()> hideThumbnailFrame;
    // When the viewer holds an image: save it with the current patient data
    // and return where it waits and the store file it replaces.
    std::function<PendingMove()> saveShownImage;
    // Removes every thumbnail of the strip but the template.
    std::function<void()> removeThumbnails;
    // Strip height and scroll range, template position, viewer and the
    // strip's image list.
    std::function<void()> resetStripAndViewer;
    std::function<void()> clearSecondaryDisplay;
    std::function<void()> resetStripScroll;

    // The image files of the strip's thumbnails in index order; empty when
    // the strip shows none.
    std::function<QStringList()> stripImagePaths;
};

}  // namespace station
