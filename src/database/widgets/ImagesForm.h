#pragma once

#include "database/ImageListQuery.h"
#include "database/widgets/DatabaseWindowContext.h"

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace station {

// The image list: the stored images of one patient or study, newest first,
// with a preview of the current row's thumbnail picture. Open puts the
// selected images into the exposure strip; a double-click shows one there
// (selecting its entry when the strip has it already); Delete removes the
// selected images for good, rows and files. The window is modeless, owned by
// the main window, and keeps its placement as "ImageListForm".
//
// What it asks of the strip goes out as signals, which the main window leads
// to the exposure strip.
class ImagesForm : public QDialog {
    Q_OBJECT
public:
    enum Column { NumberColumn = 0, TimeColumn, BodypartColumn, ArchivedColumn, UidColumn, ColumnCount };

    ImagesForm(DatabaseWindowContext& context, ImageListQuery query, QWidget* owner = nullptr);

    QTreeWidget* imageGrid = nullptr;
    QLabel* preview = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* closeButton = nullptr;

    void load();
    void openSelectedImages();
    void showImageOfRow(QTreeWidgetItem* row);
    // Ctrl+A selects every row; Delete asks (message 44) and removes the
    // selected images.
    void selectAllRows();
    void deleteSelectedImages();
    QString uidOf(int row) const;

signals:
    // Add the image file to the strip (Open: always a new entry).
    void openImage(const QString& path);
    // Show the image file in the strip: select the entry that shows exactly
    // this file, or add one.
    void showImage(const QString& path);
    // Take the entry showing this image out of the strip.
    void removeFromStrip(const QString& instanceUid);
    // Several images are being opened at once: new entries need not be shown
    // in the viewer one by one.
    void batchOpenChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void loadCaptions();
    void applyPlacement();
    void showPreview();
    // The image file in the store, moved back from the export folder where a
    // save left only its copy.
    QString storedImage(const QString& uid) const;

    DatabaseWindowContext& ctx_;
    ImageListQuery query_;
    QIcon archivedIcons_[2];
};

}  // namespace station
