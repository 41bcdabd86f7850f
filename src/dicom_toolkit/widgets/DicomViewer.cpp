/*
 * Keeps a list of image entries and paints them into a grid of panels, plus any images placed by
 * display rectangle, caching each entry's rendered picture. placements() decides which images show
 * where. layOut(), geometry() and drawEntry() each build a ViewGeometry for the panel size and
 * write the zoom and scroll in effect back into the image's display state. drawEntry() renders
 * pixels only when the RenderKey built from pixels, display state and panel size differs from the
 * cached one, then draws labels and frame on top. Every change to images, grid or rectangles ends
 * in redisplay(), which lays out and repaints unless redraw is off; paintEvent then shows the
 * pixmap grabbed at switch-off.
 */
#include "dicom_toolkit/widgets/DicomViewer.h"

#include "rendering/ImageRenderer.h"
#include "dicom_toolkit/widgets/LabelPainter.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace station {

namespace {

// Everything a panel's picture depends on; labels and frames are drawn on top
// every time and are not part of it.
struct RenderKey {
    // Compared as part of the key, so a change in the pixel description causes a new render.
    ToolkitPixels pixels;
    int windowWidth = 0;
    int windowLevel = 0;
    double zoom = 0;
    bool fitToWindow = false;
    int scrollX = 0;
    int scrollY = 0;
    int rotation = 0;
    int flip = 0;
    double edgeStrength = 0;
    int edgeLength = 0;
    int renderQuality = 0;
    int renderQualitySecond = 0;
    QSize panel;

    RenderKey() = default;
    // Copies only the display fields that change the rendered picture; drawEntry passes a window
    // width already negated for MONOCHROME1 images.
    RenderKey(const ToolkitPixels& p, const ToolkitDisplay& d, QSize size)
        : pixels(p), windowWidth(d.windowWidth), windowLevel(d.windowLevel),
          zoom(d.zoom), fitToWindow(d.fitToWindow), scrollX(d.scrollX), scrollY(d.scrollY), rotation(d.rotation),
          flip(d.flip), edgeStrength(d.edgeStrength), edgeLength(d.edgeLength), renderQuality(d.renderQuality),
          renderQualitySecond(d.renderQualitySecond), panel(size)
    {
    }
    // Member-wise comparison: any differing field, panel size included, makes drawEntry render
    // again.
    bool operator==(const RenderKey&) const = default;
};

// Maps a frame style to a pen: 2 dashed, 3 dotted, and 1 or any other value solid; drawEntry
// screens out style 0 before calling this.
Qt::PenStyle frameLine(int style)
{
    switch (style) {
    case 2:
        return Qt::DashLine;
    case 3:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}

}  // namespace

// One viewer image with its frame, its display rectangle in thousandths (null while it sits in a
// grid panel), its own renderer, and the last picture rendered with the key that produced it;
// drawn is false until the first render and after refresh().
struct DicomViewer::Entry {
    ToolkitImage image;
    int frameStyle = 0;
    int frameWidth = 0;
    quint32 frameColour = 0;
    QRect displayRect;
    ImageRenderer renderer;
    QImage picture;
    RenderKey key;
    bool drawn = false;

    explicit Entry(const ToolkitImage& shown) : image(shown) {}
};

DicomViewer::DicomViewer(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole widget black before drawing, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a pressed button also arrive, so mouseMoved is emitted for hover too.
    setMouseTracking(true);
}

DicomViewer::~DicomViewer() = default;

// Maps the 1-based index to its vector slot; 0, negative and past-the-end indexes give null, which
// every caller checks.
DicomViewer::Entry* DicomViewer::entry(int index) const
{
    if (index < 1 || index > imageCount())
        return nullptr;
    return entries_[std::size_t(index - 1)].get();
}

void DicomViewer::setImages(const ToolkitImageList& images)
{
    // Drops every entry with its cached picture and renderer.
    entries_.clear();
    for (int i = 1; i <= images.count(); ++i)
        entries_.push_back(std::make_unique<Entry>(images.item(i)));
    // Resets the current image so currentIndex() falls back to the first shown.
    current_ = 0;
    redisplay();
}

void DicomViewer::addImage(const ToolkitImage& image)
{
    entries_.push_back(std::make_unique<Entry>(image));
    redisplay();
}

void DicomViewer::removeImage(int index)
{
    if (!entry(index))
        return;
    // Later images move down by one index.
    entries_.erase(entries_.begin() + (index - 1));
    // Keeps current_ naming the same image: with current 5, removing image 3 makes it 4; removing
    // the current image clears it.
    if (current_ == index)
        current_ = 0;
    else if (current_ > index)
        --current_;
    redisplay();
}

void DicomViewer::clearImages()
{
    entries_.clear();
    current_ = 0;
    redisplay();
}

ToolkitImage DicomViewer::image(int index) const
{
    const Entry* e = entry(index);
    return e ? e->image : ToolkitImage();
}

ToolkitImageList DicomViewer::images() const
{
    ToolkitImageList list;
    for (const auto& e : entries_)
        list.add(e->image);
    return list;
}

void DicomViewer::setGrid(int rows, int columns)
{
    // Zero or negative counts become 1, so gridRect never divides by zero.
    rows_ = std::max(1, rows);
    columns_ = std::max(1, columns);
    redisplay();
}

void DicomViewer::setFirstIndex(int index)
{
    // Only a lower bound: a first index past the last image leaves its panels empty.
    first_ = std::max(1, index);
    redisplay();
}

int DicomViewer::currentIndex() const
{
    // Falls back from the pressed image to the first panel's image, then to image 1, then to 0
    // when the viewer is empty.
    if (entry(current_))
        return current_;
    if (entry(first_))
        return first_;
    return imageCount() > 0 ? 1 : 0;
}

void DicomViewer::setCurrentIndex(int index)
{
    // An unknown index clears the choice and leaves currentIndex() to fall back.
    current_ = entry(index) ? index : 0;
}

void DicomViewer::setFrame(int index, int style, int width, quint32 colour)
{
    if (Entry* e = entry(index)) {
        e->frameStyle = style;
        // Negative widths become 0, which hides the frame.
        e->frameWidth = std::max(0, width);
        e->frameColour = colour;
        // Only a repaint: a frame changes no layout.
        update();
    }
}

int DicomViewer::frameStyle(int index) const
{
    const Entry* e = entry(index);
    return e ? e->frameStyle : 0;
}

int DicomViewer::frameWidth(int index) const
{
    const Entry* e = entry(index);
    return e ? e->frameWidth : 0;
}

quint32 DicomViewer::frameColour(int index) const
{
    const Entry* e = entry(index);
    return e ? e->frameColour : 0;
}

void DicomViewer::setDisplayRect(int index, const QRect& thousandths)
{
    if (Entry* e = entry(index)) {
        e->displayRect = thousandths;
        redisplay();
    }
}

QRect DicomViewer::displayRect(int index) const
{
    const Entry* e = entry(index);
    return e ? e->displayRect : QRect();
}

QRect DicomViewer::gridRect(int slot) const
{
    // Panels tile the viewer exactly; with sizes that do not divide, the
    // panels differ by one pixel at most.
    const int row = slot / columns_;
    const int column = slot % columns_;
    // Multiplying before dividing spreads the remainder: width 1000 in 3 columns gives edges 0,
    // 333, 666 and 1000, so panels of 333, 333 and 334 pixels.
    const int x0 = column * width() / columns_;
    const int x1 = (column + 1) * width() / columns_;
    const int y0 = row * height() / rows_;
    const int y1 = (row + 1) * height() / rows_;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

std::vector<DicomViewer::Placement> DicomViewer::placements() const
{
    std::vector<Placement> shown;
    // Grid slots come first, so images with display rectangles, appended after, are painted over
    // the panels; a slot whose image has a display rectangle stays empty.
    for (int slot = 0; slot < rows_ * columns_; ++slot) {
        const int index = first_ + slot;
        const Entry* e = entry(index);
        if (e && e->displayRect.isNull())
            shown.push_back({index, gridRect(slot)});
    }
    for (int index = 1; index <= imageCount(); ++index) {
        const QRect& r = entry(index)->displayRect;
        if (r.isNull())
            continue;
        // Thousandths as left, top, right, bottom (QRect keeps them as x1, y1, x2, y2).
        const QPoint topLeft(r.left() * width() / 1000, r.top() * height() / 1000);
        const QPoint bottomRight(r.right() * width() / 1000, r.bottom() * height() / 1000);
        shown.push_back({index, QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()))});
    }
    return shown;
}

int DicomViewer::hitTest(QPoint point) const
{
    if (!rect().contains(point))
        return 0;
    // Only grid panels are tested, and a panel counts only while its image is still in the grid,
    // so an image moved to a display rectangle leaves its panel reporting 0.
    for (int slot = 0; slot < rows_ * columns_; ++slot) {
        if (!gridRect(slot).contains(point))
            continue;
        const int index = first_ + slot;
        const Entry* e = entry(index);
        return (e && e->displayRect.isNull()) ? index : 0;
    }
    return 0;
}

QPointF DicomViewer::screenToPixel(QPoint point) const
{
    const int index = hitTest(point);
    if (index == 0)
        return QPointF(-1, -1);
    const QRect r = panelRect(index);
    // The point is made panel-relative before it is mapped back to stored pixels through the
    // current geometry.
    return geometry(index).panelToStored(QPointF(point - r.topLeft()));
}

QRect DicomViewer::panelRect(int index) const
{
    // Linear search over the placements; an image outside the grid and without a display rectangle
    // gets an empty rectangle.
    for (const Placement& p : placements()) {
        if (p.index == index)
            return p.rect;
    }
    return QRect();
}

ViewGeometry DicomViewer::geometry(int index) const
{
    const Entry* e = entry(index);
    if (!e)
        return ViewGeometry();
    ToolkitImage handle = e->image;
    // Built for the panel size, so an image that is not shown gets an empty panel size.
    const ViewGeometry g(QSize(handle.width(), handle.height()), handle.display(), panelRect(index).size());
    g.reportInEffect(handle.display());
    return g;
}

void DicomViewer::layOut()
{
    // Writes the geometry in effect for each shown image, so tools reading the display state match
    // the screen before the next paint.
    for (const Placement& p : placements()) {
        ToolkitImage handle = entry(p.index)->image;
        ViewGeometry(QSize(handle.width(), handle.height()), handle.display(), p.rect.size())
            .reportInEffect(handle.display());
    }
}

void DicomViewer::refresh()
{
    for (const auto& e : entries_) {
        // Clears each renderer's own state and forces drawEntry to render again, even when the key
        // is unchanged.
        e->renderer.invalidate();
        e->drawn = false;
    }
    redisplay();
}

void DicomViewer::redisplay()
{
    // Layout runs even when redraw is off, so display states stay current while the screen stays
    // frozen.
    layOut();
    if (redraw_)
        update();
}

void DicomViewer::setRedraw(bool on)
{
    if (on == redraw_)
        return;
    if (!on) {
        // Grabbed while redraw_ is still true, so grab() paints the live images and not the old
        // frozen pixmap.
        frozen_ = grab();
        redraw_ = false;
        return;
    }
    redraw_ = true;
    // Releases the frozen image before the live repaint.
    frozen_ = QPixmap();
    redisplay();
}

void DicomViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!redraw_) {
        painter.drawPixmap(0, 0, frozen_);
        return;
    }
    // Drawing order is grid panels first, then display rectangles on top; zero-sized placements
    // are skipped.
    for (const Placement& p : placements()) {
        if (!p.rect.isEmpty())
            drawEntry(painter, *entry(p.index), p.rect);
    }
}

void DicomViewer::drawEntry(QPainter& painter, Entry& e, const QRect& rect)
{
    ToolkitImage handle = e.image;
    const ToolkitPixels pixels = handle.pixels();
    const ViewGeometry geometry(QSize(pixels.width, pixels.height), handle.display(), rect.size());
    geometry.reportInEffect(handle.display());

    // MONOCHROME1 stores the darkest grey as the highest value: shown through the inverted window.
    ToolkitDisplay display = handle.display();
    // The photometric tag (0028,0004) is read only for grey images; negating the window width is
    // how the inverted window reaches the renderer.
    if (!handle.isColour() && handle.attribute(0x0028, 0x0004).trimmed() == QLatin1String("MONOCHROME1"))
        display.windowWidth = -display.windowWidth;

    const RenderKey key(pixels, display, rect.size());
    // Renders only when never drawn, when anything in the key changed, or when the cached picture
    // has another size; otherwise the cached picture is reused.
    if (!e.drawn || !(key == e.key) || e.picture.size() != rect.size()) {
        if (e.picture.size() != rect.size())
            e.picture = QImage(rect.size(), QImage::Format_RGB32);
        RenderTarget target;
        // The renderer writes straight into the QImage's bytes, using its row stride.
        target.bits = e.picture.bits();
        target.width = e.picture.width();
        target.height = e.picture.height();
        target.bytesPerLine = e.picture.bytesPerLine();
        target.format = RenderTarget::Rgb32;
        e.renderer.render(pixels, display, target);
        e.key = key;
        e.drawn = true;
    }
    painter.drawImage(rect.topLeft(), e.picture);
    // Labels are painted on every paint, over the cached picture, and never enter the cache.
    LabelPainter::paint(painter, handle.labels(), rect, geometry);

    if (e.frameStyle != 0 && e.frameWidth > 0) {
        QPen pen(LabelPainter::colour(e.frameColour), e.frameWidth, frameLine(e.frameStyle));
        pen.setJoinStyle(Qt::MiterJoin);
        painter.save();
        // Antialiasing off keeps the frame edges on whole pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so an inset of half its width keeps the whole stroke
        // inside the panel: width 4 draws along a path 2 pixels in.
        const double inset = e.frameWidth / 2.0;
        painter.drawRect(QRectF(rect).adjusted(inset, inset, -inset, -inset));
        painter.restore();
    }
}

void DicomViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Panel sizes changed, so the zoom and scroll in effect are written again before the next
    // paint.
    layOut();
}

void DicomViewer::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    pressed_ = event->button();
    // A press on an image makes it current before the signal, so receivers already see it through
    // currentIndex().
    if (const int index = hitTest(position))
        current_ = index;
    emit mousePressed(event->button(), event->modifiers(), position);
}

void DicomViewer::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->buttons(), event->modifiers(), event->position().toPoint());
}

void DicomViewer::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    emit mouseReleased(button, event->modifiers(), position);
    // clicked needs the release to be of the pressed button and inside the viewer; pressed_ is
    // reset afterwards so a release without a press never counts.
    if (button == pressed_ && rect().contains(position))
        emit clicked(button, position);
    pressed_ = Qt::NoButton;
}

void DicomViewer::wheelEvent(QWheelEvent* event)
{
    // Only the vertical wheel delta is passed on; accepting keeps the event from reaching the
    // parent widget.
    emit wheelTurned(event->angleDelta().y(), event->position().toPoint());
    event->accept();
}

}  // namespace station
