#pragma once

#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "rendering/ViewGeometry.h"

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <vector>

namespace station {

// The viewer control: a list of images shown in rows x columns panels, from
// the first shown image on, each drawn as its own display state says (window,
// zoom or fit, scroll, rotation, flip, edge enhancement, quality) with its
// overlay labels and an optional frame (MONOCHROME1 images through their
// window inverted, as that photometric asks). An image given a display rectangle is
// drawn there instead, over the panels (the magnifier); such images take no
// part in the hit test, so the point under the mouse is always a panel's.
//
// Images are numbered from 1. The viewer holds handles: a change made through
// image(i) or through any other handle of the same image shows at the next
// redisplay() (display state or labels changed) or refresh() (pixels may have
// changed too). Whenever it lays the panels out the viewer writes the zoom
// and scroll in effect into each shown image's display state, so that
// ToolkitImage::viewToPixel and the tools work with what is on screen;
// geometry(i) does so at once, for a caller that just changed the fit.
//
// Mouse events leave as signals with positions in viewer pixels; a press on
// an image makes it the viewer's current image before the signal.
class DicomViewer : public QWidget {
    Q_OBJECT
public:
    explicit DicomViewer(QWidget* parent = nullptr);
    ~DicomViewer() override;

    // --- Images -----------------------------------------------------------------------------
    void setImages(const ToolkitImageList& images);
    void addImage(const ToolkitImage& image);
    void removeImage(int index);
    void clearImages();
    int imageCount() const { return int(entries_.size()); }
    // A handle to image index (an empty image when there is none).
    ToolkitImage image(int index) const;
    ToolkitImageList images() const;

    // --- Panels -----------------------------------------------------------------------------
    void setGrid(int rows, int columns);
    void setRows(int rows) { setGrid(rows, columns_); }
    void setColumns(int columns) { setGrid(rows_, columns); }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The image shown in the first panel.
    void setFirstIndex(int index);
    int firstIndex() const { return first_; }
    // The image the viewer's commands act on: the last one pressed, else the first shown.
    int currentIndex() const;
    void setCurrentIndex(int index);
    ToolkitImage currentImage() const { return image(currentIndex()); }

    // --- Presentation of one image -------------------------------------------------------------
    // Frame along the inside of its panel: style 0 none, 1 solid, 2 dashed,
    // 3 dotted; colour 0xBBGGRR. Width 0 hides it.
    void setFrame(int index, int style, int width, quint32 colour);
    int frameStyle(int index) const;
    int frameWidth(int index) const;
    quint32 frameColour(int index) const;
    // Left, top, right and bottom in thousandths of the viewer's size, given
    // as QRect(QPoint(left, top), QPoint(right, bottom)); a null rectangle
    // puts the image back into its panel.
    void setDisplayRect(int index, const QRect& thousandths);
    QRect displayRect(int index) const;

    // --- Geometry (viewer pixels) -------------------------------------------------------------
    // The image whose panel holds the point, 0 for none (outside, or an empty panel).
    int hitTest(QPoint point) const;
    // The stored pixel coordinates shown at the point (continuous: pixel n
    // covers [n, n + 1)); (-1, -1) when no image is there.
    QPointF screenToPixel(QPoint point) const;
    // Where image index is drawn; empty when it is not shown.
    QRect panelRect(int index) const;
    // Its geometry as drawn now; writes the zoom and scroll in effect into the image.
    ViewGeometry geometry(int index) const;

    // --- Drawing ------------------------------------------------------------------------------
    // Everything again, pixels included.
    void refresh();
    // Display states and labels again; pixels are taken as unchanged unless
    // their size or buffer changed.
    void redisplay();
    // Off: the viewer keeps showing what it showed, whatever changes, until it is switched on again.
    void setRedraw(bool on);
    bool redraw() const { return redraw_; }

signals:
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    // After a release inside the viewer, with the button that was pressed.
    void clicked(Qt::MouseButton button, QPoint position);
    void wheelTurned(int delta, QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Entry;
    struct Placement {
        int index;
        QRect rect;
    };

    Entry* entry(int index) const;
    // The shown images and where, in drawing order (panels, then display rectangles).
    std::vector<Placement> placements() const;
    QRect gridRect(int slot) const;
    void layOut();
    void drawEntry(QPainter& painter, Entry& entry, const QRect& rect);

    std::vector<std::unique_ptr<Entry>> entries_;
    int rows_ = 1;
    int columns_ = 1;
    int first_ = 1;
    int current_ = 0;
    bool redraw_ = true;
    QPixmap frozen_;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

}  // namespace station
