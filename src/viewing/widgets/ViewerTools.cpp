// ViewerTools: state, selection and the mouse gestures.
#include "viewing/widgets/ViewerTools.h"

#include "core/ErrorGuard.h"
#include "viewing/ImageZoom.h"
#include "viewing/OverlaySlots.h"
#include "viewing/RegionRectangle.h"
#include "viewing/WindowLevel.h"

#include <QApplication>

namespace station {

namespace {

// The tags mark the labels these tools add, so they can be replaced or removed without touching
// the image's other labels.
const QString kRegionTag = QStringLiteral("REGION");
const QString kMarkerTag = QStringLiteral("DRAW");

void removeTagged(ToolkitImage& image, const QString& tag)
{
    QList<ToolkitLabel>& labels = image.labels();
    labels.erase(std::remove_if(labels.begin(), labels.end(), [&](const ToolkitLabel& l) { return l.tagText == tag; }),
                 labels.end());
}

// Overwrites the first label with the same tag, or appends one when there is none. Each move
// therefore updates a single rectangle instead of stacking new ones.
void replaceTagged(ToolkitImage& image, const ToolkitLabel& label)
{
    for (ToolkitLabel& l : image.labels()) {
        if (l.tagText == label.tagText) {
            l = label;
            return;
        }
    }
    image.labels().append(label);
}

}  // namespace

ViewerTools::ViewerTools(StationContext& context, QObject* parent)
    : QObject(parent), ctx_(context), viewStates_(std::make_unique<ViewStateList>()), saving_(context)
{
}

ViewerTools::~ViewerTools() = default;

void ViewerTools::attach(DicomViewer* main)
{
    // Drops the old viewer's connections so its events are not handled twice.
    if (main_)
        disconnect(main_, nullptr, this, nullptr);
    main_ = main;
    viewer_ = main;
    if (!main)
        return;
    // The main viewer's own events take the module back from a viewer that borrowed it.
    connect(main, &DicomViewer::mousePressed, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
                // A press on the main viewer takes the tools back first. Move and release are
                // handled only while viewer_ is main, so a gesture borrowed by another viewer is
                // not disturbed.
                useViewer(main_);
                DoMouseDownEvent(b, m, p);
            });
    connect(main, &DicomViewer::mouseMoved, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPoint p) {
                if (viewer_ == main_)
                    DoMouseMoveEvent(b, m, p);
            });
    connect(main, &DicomViewer::mouseReleased, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
                if (viewer_ == main_)
                    DoMouseUpEvent(b, m, p);
            });
    connect(main, &DicomViewer::clicked, this, &ViewerTools::DoClick);
    connect(main, &DicomViewer::wheelTurned, this, &ViewerTools::DoMouseWheel);
}

void ViewerTools::useViewer(DicomViewer* viewer)
{
    viewer_ = viewer ? viewer : main_.data();
}

// Returns a 1-based panel index, or 0 when there is no viewer or the image is not in it.
int ViewerTools::indexOf(const ToolkitImage& image, const DicomViewer* viewer) const
{
    const DicomViewer* v = viewer ? viewer : activeViewer();
    if (!v)
        return 0;
    for (int i = 1; i <= v->imageCount(); ++i) {
        if (v->image(i).isSameImage(image))
            return i;
    }
    return 0;
}

int ViewerTools::stripIndexOf(int viewerIndex) const
{
    // For example, FirstIndex 5 and viewer index 3 give strip index 7.
    return viewStates_->FirstIndex + viewerIndex - 1;
}

ToolkitImage ViewerTools::CurrentImage()
{
    // selected_ counts only while it is still in the main, active or secondary viewer. Otherwise
    // the active viewer's current image is used; failing that, selected_ is reset to an empty
    // image.
    if (selected_) {
        DicomViewer* secondary = hooks.secondaryViewer ? hooks.secondaryViewer() : nullptr;
        for (const DicomViewer* v : {static_cast<const DicomViewer*>(main_), static_cast<const DicomViewer*>(viewer_),
                                     static_cast<const DicomViewer*>(secondary)}) {
            if (v && indexOf(*selected_, v))
                return *selected_;
        }
    }
    DicomViewer* v = activeViewer();
    if (v && v->imageCount() > 0)
        return v->currentImage();
    selected_ = ToolkitImage();
    return *selected_;
}

bool ViewerTools::hasImageToActOn() const
{
    if (selected_ && selected_->hasPixels()) {
        DicomViewer* secondary = hooks.secondaryViewer ? hooks.secondaryViewer() : nullptr;
        for (const DicomViewer* v : {static_cast<const DicomViewer*>(main_), static_cast<const DicomViewer*>(viewer_),
                                     static_cast<const DicomViewer*>(secondary)}) {
            if (v && indexOf(*selected_, v))
                return true;
        }
    }
    // The fallback looks only at the main viewer.
    return main_ && main_->imageCount() > 0 && main_->currentImage().hasPixels();
}

void ViewerTools::setMouseTool(int tool)
{
    MouseTool = tool;
    emit mouseToolChanged(tool);
}

void ViewerTools::redisplay()
{
    if (main_)
        main_->redisplay();
    if (viewer_ && viewer_ != main_)
        viewer_->redisplay();
}

QRect ViewerTools::panelOf(const ToolkitImage& image) const
{
    const DicomViewer* active = activeViewer();
    for (const DicomViewer* v : {active, static_cast<const DicomViewer*>(main_)}) {
        if (const int index = v ? indexOf(image, v) : 0)
            return v->panelRect(index);
    }
    return {};
}

void ViewerTools::select(int viewerIndex)
{
    // Expects an active viewer. Every framed panel loses its frame width but keeps its style and
    // colour, then only the chosen panel gets the selection frame.
    DicomViewer* v = activeViewer();
    for (int i = 1; i <= v->imageCount(); ++i) {
        if (v->frameWidth(i) > 0)
            v->setFrame(i, v->frameStyle(i), 0, v->frameColour(i));
    }
    selected_ = v->image(viewerIndex);
    v->setCurrentIndex(viewerIndex);
    v->setFrame(viewerIndex, 1, SelectionFrameWidth, SelectionColour);
    if (v == main_)
        viewStates_->select(stripIndexOf(viewerIndex));
    emit currentImageChanged();
}

void ViewerTools::storeViewState(ToolkitImage& image)
{
    // Only images in the main viewer have a strip entry; others are ignored.
    const int index = indexOf(image, main_);
    if (index == 0)
        return;
    const ToolkitDisplay& d = image.display();
    ViewState& state = viewStates_->entry(stripIndexOf(index));
    state.width = d.windowWidth;
    state.level = d.windowLevel;
    // A fitted image stores the zoom and scroll the viewer computed for it, not its own stored
    // values.
    state.zoom = d.fitToWindow ? d.zoomInEffect : d.zoom;
    state.scrollX = d.fitToWindow ? d.scrollXInEffect : d.scrollX;
    state.scrollY = d.fitToWindow ? d.scrollYInEffect : d.scrollY;
    state.flip = d.flip;
}

void ViewerTools::setCursor(Qt::CursorShape shape)
{
    if (DicomViewer* v = activeViewer())
        v->setCursor(shape);
}

void ViewerTools::unsetCursor()
{
    if (main_)
        main_->unsetCursor();
    if (viewer_)
        viewer_->unsetCursor();
}

void ViewerTools::freezeFitOf(ToolkitImage& image)
{
    if (!image.display().fitToWindow)
        return;
    // Calling geometry first makes the in-effect values current, so freezeFit captures the fit as
    // it is on screen.
    for (DicomViewer* v : {activeViewer(), main_.data()}) {
        if (const int index = v ? indexOf(image, v) : 0) {
            v->geometry(index);  // the zoom and scroll the fit gives now
            break;
        }
    }
    ImageZoom::freezeFit(image.display());
}

// --- Mouse ------------------------------------------------------------------------------------

void ViewerTools::DoMouseDownEvent(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("ViewerTools DoMouseDownEvent"));
    DicomViewer* v = activeViewer();
    // Presses are ignored while the magnifier is active.
    if (!v || magnifying_)
        return;
    pressPosition_ = position;
    rightPressed_ = false;
    // Shift, Ctrl or Alt with any button toggles the full range, without hit-testing or starting a
    // gesture.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        guard.step([&] {
            ToolkitImage image = CurrentImage();
            if (image.hasPixels())
                WindowLevel::toggleFullRange(image);
        });
        guard.step([&] { redisplay(); });
        return;
    }
    // Set before the hit test so DoClick knows about the right press even outside a panel.
    rightPressed_ = button == Qt::RightButton;
    const int index = v->hitTest(position);
    // 0 or an index past the image count means the press is not on an image.
    if (index == 0 || index > v->imageCount())
        return;
    guard.step([&] { select(index); });
    buttonDownOnImage_ = true;
    gestureButton_ = button;
    switch (button) {
    case Qt::RightButton:
        guard.step([&] { drag_.begin(CurrentImage(), position.x(), position.y()); });
        break;
    case Qt::MiddleButton:
        guard.step([&] { beginMagnifier(position); });
        break;
    case Qt::LeftButton:
        guard.step([&] {
            switch (MouseTool) {
            case PanTool:
                beginPan(position);
                break;
            case MagnifierTool:
                beginMagnifier(position);
                break;
            case CropTool:
            case RegionWindowTool:
                beginRegion(position);
                break;
            default:
                break;
            }
        });
        break;
    default:
        break;
    }
    guard.step([&] { v->redisplay(); });
}

void ViewerTools::DoMouseMoveEvent(Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint position)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("ViewerTools DoMouseMoveEvent"));
    // With no button held, only the side marker follows the mouse.
    if (buttons == Qt::NoButton) {
        if (marker_)
            guard.step([&] { moveSideMarker(position); });
        return;
    }
    if (!buttonDownOnImage_)
        return;
    if (gestureButton_ == Qt::RightButton && (buttons & Qt::RightButton) && drag_.image()) {
        guard.step([&] {
            ToolkitImage image = *drag_.image();
            const ToolkitImage::Window w = drag_.move(position.x(), position.y());
            OverlaySlots::rewriteWindowLabel(image);
            storeViewState(image);
            redisplay();
            // The secondary viewer follows the drag only when it is not the viewer being dragged
            // and holds an image.
            if (ctx_.settings.SecDisp == 1 && hooks.secondaryViewer) {
                DicomViewer* secondary = hooks.secondaryViewer();
                if (secondary && secondary != activeViewer() && secondary->imageCount() > 0) {
                    ToolkitDisplay& d = secondary->image(1).display();
                    d.windowWidth = w.width;
                    d.windowLevel = w.level;
                    secondary->redisplay();
                }
            }
        });
    } else if (magnifying_ && (buttons & (Qt::MiddleButton | Qt::LeftButton))) {
        guard.step([&] { moveMagnifier(position); });
    } else if (gestureButton_ == Qt::LeftButton && (buttons & Qt::LeftButton)) {
        if (panning_)
            guard.step([&] { movePan(position); });
        else if (regionDrawing_)
            guard.step([&] { moveRegion(position); });
    }
}

void ViewerTools::DoMouseUpEvent(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("ViewerTools DoMouseUpEvent"));
    DicomViewer* v = activeViewer();
    if (!buttonDownOnImage_ || !v || v->imageCount() == 0)
        return;
    // During magnification, releases of other buttons are ignored unless the magnifier tool is the
    // left-button tool.
    if (magnifying_ && button != Qt::MiddleButton && MouseTool != MagnifierTool)
        return;
    switch (button) {
    case Qt::LeftButton:
        if (MouseTool == MagnifierTool)
            guard.step([&] { endMagnifier(); });
        else if (MouseTool == CropTool && regionDrawing_)
            guard.step([&] { endCrop(); });
        else if (MouseTool == RegionWindowTool && regionDrawing_)
            guard.step([&] { endRegionWindow(); });
        break;
    case Qt::MiddleButton:
        guard.step([&] { endMagnifier(); });
        break;
    case Qt::RightButton:
        guard.step([&] { drag_.end(); });
        break;
    default:
        break;
    }
    // Every handled release ends with the reset, whichever button it was.
    guard.step([&] { commonReset(); });
}

void ViewerTools::DoClick(Qt::MouseButton button, QPoint position)
{
    // The flag is consumed once, so a later click cannot reuse an old press.
    const bool right = rightPressed_;
    rightPressed_ = false;
    if (button != Qt::RightButton || !right || magnifying_)
        return;
    // A right-button drag windows the image; only a click without movement asks for the menu.
    if ((position - pressPosition_).manhattanLength() >= QApplication::startDragDistance())
        return;
    DicomViewer* v = activeViewer();
    emit imageMenuRequested(v ? v->mapToGlobal(position) : position);
}

void ViewerTools::endGesture()
{
    // Ends whatever gesture is running, for when it is cut off from outside rather than by its own
    // release.
    if (drag_.image())
        drag_.end();
    if (magnifying_)
        endMagnifier();
    commonReset();
    // The release of the button that started it must not count as a click.
    rightPressed_ = false;
}

void ViewerTools::commonReset()
{
    // A rectangle still being drawn is removed from its image.
    if (regionDrawing_)
        dropRegion();
    buttonDownOnImage_ = false;
    gestureButton_ = Qt::NoButton;
    panImage_.reset();
    drag_.forget();
    panning_ = false;
    unsetCursor();
}

// --- Pan ---------------------------------------------------------------------------------------

void ViewerTools::beginPan(QPoint position)
{
    ToolkitImage image = CurrentImage();
    // A fitted image keeps no scroll of its own: the drag starts from what is on screen.
    freezeFitOf(image);
    setCursor(Qt::SizeAllCursor);
    panning_ = true;
    panImage_ = image;
    // Scroll becomes panBase_ minus the current position. With scroll 40 and a press at x 100,
    // moving to 130 gives scroll 10, so the image follows the mouse.
    panBase_ = QPoint(image.display().scrollX + position.x(), image.display().scrollY + position.y());
}

void ViewerTools::movePan(QPoint position)
{
    if (!panImage_)
        return;
    ToolkitDisplay& d = panImage_->display();
    d.scrollX = panBase_.x() - position.x();
    d.scrollY = panBase_.y() - position.y();
    storeViewState(*panImage_);
    redisplay();
}

// --- Rectangles (crop and region window) ----------------------------------------------------------

void ViewerTools::beginRegion(QPoint position)
{
    DicomViewer* v = activeViewer();
    ToolkitImage image = CurrentImage();
    const int index = indexOf(image, v);
    if (index == 0)
        return;
    setCursor(Qt::CrossCursor);
    // Label coordinates are relative to the panel, so the panel's top-left is subtracted from each
    // mouse position.
    regionPanelOrigin_ = v->panelRect(index).topLeft();
    const QPoint at = position - regionPanelOrigin_;
    regionLabel_ = RegionRectangle::newLabel(at.x(), at.y());
    regionLabel_.tagText = kRegionTag;
    regionImage_ = image;
    // The tagged rectangle goes onto the image at once; moveRegion then replaces it by its tag.
    regionImage_->labels().append(regionLabel_);
    regionDrawing_ = true;
}

void ViewerTools::moveRegion(QPoint position)
{
    if (!regionImage_)
        return;
    const QPoint at = position - regionPanelOrigin_;
    RegionRectangle::follow(regionLabel_, at.x(), at.y());
    replaceTagged(*regionImage_, regionLabel_);
    redisplay();
}

void ViewerTools::dropRegion()
{
    if (regionImage_)
        removeTagged(*regionImage_, kRegionTag);
    regionImage_.reset();
    regionDrawing_ = false;
    redisplay();
}

// --- Side marker ----------------------------------------------------------------------------------

void ViewerTools::startSideMarker()
{
    ToolkitLabel marker;
    marker.kind = ToolkitLabel::Text;
    marker.text = QStringLiteral("R");
    marker.foreColour = 255;
    marker.backColour = 0xFFFFFF;
    marker.fontName = QStringLiteral("Tahoma");
    marker.fontSize = 70;
    marker.width = 50;
    marker.height = 50;
    marker.tagText = kMarkerTag;
    // Once marker_ is set, mouse moves without a button place the marker.
    marker_ = marker;
}

void ViewerTools::moveSideMarker(QPoint position)
{
    // The marker is placed only in main viewer panels.
    DicomViewer* v = main_;
    const int index = v ? v->hitTest(position) : 0;
    if (index == 0)
        return;
    setCursor(Qt::CrossCursor);
    // The marker is removed from its previous image first, so only one copy is ever shown.
    if (markerHost_)
        removeTagged(*markerHost_, kMarkerTag);
    markerHost_ = v->image(index);
    const QPoint origin = v->panelRect(index).topLeft();
    marker_->left = position.x() - origin.x();
    marker_->top = position.y() - origin.y();
    markerHost_->labels().append(*marker_);
    v->redisplay();
}

}  // namespace station
