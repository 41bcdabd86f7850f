/*
 * Opens the platform's folder dialog and returns a normalized path, or an empty string when the
 * user cancels.
 */
#include "ui/FolderPicker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace station {

QString FolderPicker::BrowseForFolder(const QString& title, QWidget* owner, const QString& startFolder)
{
    QWidget* parent = owner ? owner : QApplication::activeWindow();
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
    // cleanPath turns separators into '/' and removes redundant "." and ".." parts.
    return chosen.isEmpty() ? QString() : QDir::cleanPath(chosen);
}

}  // namespace station
