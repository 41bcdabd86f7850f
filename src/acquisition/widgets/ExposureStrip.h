#pragma once

#include "acquisition/StripLayout.h"
#include "core/StationContext.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "database/CurrentStudy.h"
#include "database/PatientRecords.h"
#include "core/ShownImageSaver.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

namespace station {

class DicomViewer;

// The exposure strip at the left of the main window: one thumbnail per image
// of the current study, newest at the bottom, each with its send box and
// information line, in a scrolled panel with a scroll bar and the two touch
// buttons under it. The numbers live in StripLayout; this widget reads the
// images, renders their thumbnails and shows the layout.
//
// Controls keep their window-design names: PicturePreview is the visible
// frame, PicturePreview1 the scrolled inner panel, ImgPrev(i), chkSend(i)
// and lblImgInfo(i) the entries (index 0 the template, never shown), Shape1
// the frame around the image on screen.
class ExposureStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameWidth = 133;  // pixels: a 125-pixel thumbnail and a margin each side

    ExposureStrip(StationContext& context, PatientRecords& patients, CurrentStudy& study, QWidget* parent = nullptr);
    ~ExposureStrip() override;

    // Before an entry leaves the strip the image on screen is saved through it.
    ShownImageSaver* shownImage = nullptr;
    // The main viewer, for the study check and the removal of the image on screen.
    DicomViewer* viewer = nullptr;
    // Set by the image list while it opens several images: new entries are
    // then not shown in the viewer one by one.
    bool batchOpen = false;
    // The localised word for images in the status bar count.
    QString imagesWord = QStringLiteral("image(s)");

    QFrame* PicturePreview = nullptr;
    QWidget* PicturePreview1 = nullptr;
    QScrollBar* Scrollbar1 = nullptr;
    QFrame* Shape1 = nullptr;
    QPushButton* cmdTouchPreviewUp = nullptr;
    QPushButton* cmdTouchPreviewDown = nullptr;
    // "Send image(s)": sends the ticked images (the main window routes it).
    QPushButton* cmdSendIMGs = nullptr;
    QLabel* ImgPrev(int index) const { return entryWidget(imgPrev_, index); }
    QCheckBox* chkSend(int index) const { return entryWidget(chkSend_, index); }
    QLabel* lblImgInfo(int index) const { return entryWidget(lblImgInfo_, index); }

    StripLayout& layout() { return layout_; }
    const StripLayout& layout() const { return layout_; }
    int SelectedThumbnail() const { return layout_.selected(); }
    int PopupThumbnail() const { return layout_.popup; }
    void setPopupThumbnail(int index) { layout_.popup = index; }
    void setSelectedThumbnail(int index);

    // Adds the entry of a DICOM file (image creation, import, image list).
    void CreateThumbnailImage(const QString& path);
    // The entry of a DICOM file imported from the inbox: no study check, a
    // removed last entry is taken over, the send box starts unmarked.
    void AddImportedThumbnail(const QString& storedPath);
    void UpdateStripScrollbar();
    void ScrollStripIntoView(int top, int height);
    void PreviewPopupCheck();
    void PreviewPopupCheckOriginals();
    void PreviewPopupUncheck();
    // "Remove Selected" for PopupThumbnail and "Remove Checked".
    void PreviewPopupDelete();
    void PreviewPopupDeleteChecked();
    // Removes the first entry showing the image with this UID. Always false.
    bool RemoveThumbnail(const QString& instanceUid);
    // The thumbnail picture of the image was rendered again (it was saved
    // turned or windowed): its entry shows the picture as stored.
    void reloadThumbnail(const QString& instanceUid);
    // As if the user pressed the button on entry index.
    void PerformMouseDownOnThumbnail(int index, Qt::MouseButton button);

    // Shape1 exactly over entry index, in the given colour.
    void placeSelectionFrame(int index, const QColor& colour);
    void hideSelectionFrame();
    // Ending a study, in the order the study end calls them.
    void removeThumbnails();
    void resetStrip();
    void resetScroll();
    QStringList imagePaths() const { return layout_.paths(); }
    // Status bar panel 2: the visible entries and the word for images.
    void showCount();

signals:
    // A new entry is the strip's newest image: the window shows it (not sent
    // while the image list opens several images into a viewer that shows one).
    void newestImageAdded(const QString& path);
    // A left or middle press on entry index: the viewer tools show its image.
    void thumbnailPressed(int index, Qt::MouseButton button);
    // The entry whose image is on screen left the strip: the viewer empties.
    void shownEntryRemoved();
    // Status bar panel 2 tells how many images the strip shows.
    void imageCountChanged(const QString& text);
    // A file to show is gone (message 38 of the cache): the window shows the box.
    void failed(const QString& text);
    // A right press on entry index: the strip's pop-up menu is wanted there
    // (the window shows its routed menu; PopupThumbnail is index).
    void popupMenuRequested(int index, QPoint globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class W>
    static W* entryWidget(const QList<W*>& list, int index)
    {
        return index >= 0 && index < list.size() ? list[index] : nullptr;
    }
    void buildControls();
    void ensureWidgets(int index);
    // Renders the image's thumbnail picture into entry index and takes its size.
    void showThumbnailPicture(int index, ToolkitImage image);
    // Shows the picture file in entry index and takes its size; false when it cannot be read.
    bool loadThumbnailPicture(int index, const QString& picture);
    void ImgPrev_MouseDown(int index, Qt::MouseButton button);
    // Puts every control where the layout says.
    void sync();
    void syncPanel();

    StationContext& ctx_;
    PatientRecords& patients_;
    CurrentStudy& study_;
    StripLayout layout_;
    QList<QLabel*> imgPrev_;
    QList<QCheckBox*> chkSend_;
    QList<QLabel*> lblImgInfo_;
    int shapeIndex_ = -1;
};

}  // namespace station
