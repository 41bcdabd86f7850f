#pragma once

#include <QString>

class QWidget;

namespace station {

// The folder picker: the platform's folder dialog, owned by the given window
// or else the active one, showing folders only.
class FolderPicker {
public:
    // The chosen folder's path, or an empty text when the user cancels.
    static QString BrowseForFolder(const QString& title, QWidget* owner = nullptr, const QString& startFolder = {});
};

}  // namespace station
