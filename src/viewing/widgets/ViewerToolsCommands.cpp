// ViewerTools: view commands, wheel zoom and the magnifier.
#include "viewing/widgets/ViewerTools.h"

#include "core/ErrorGuard.h"
#include "viewing/BodypartPreset.h"
#include "viewing/ImageZoom.h"
#include "viewing/MagnifierPlacement.h"
#include "viewing/OverlaySlots.h"
#include "viewing/WindowLevel.h"

namespace station {

// Acts only when the main viewer holds the image; indexOf gives 0 when it does not. geometry works
// out the fitted zoom and scroll, and freezeFit turns them into explicit values, so a later zoom
// step starts from what the user sees. The view state and the zoom label then follow that zoom.
void ViewerTools::fitImage(ToolkitImage& image)
{
    DicomViewer* v = main_;
    const int index = v ? indexOf(image, v) : 0;
    if (index == 0)
        return;
    image.display().fitToWindow = true;
    v->geometry(index);
    ImageZoom::freezeFit(image.display());
    storeViewState(image);
    OverlaySlots::rewriteZoomLabel(image, image.display().zoom);
}

void ViewerTools::zoomTo(double factor, bool allImages)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("ViewerTools ZoomImage"));
    // Per the header, -1 passes through as Fit and other factors are limited to 0.1 .. 16, so 20
    // becomes 16.
    const double z = ImageZoom::clampFactor(factor);
    if (z == ImageZoom::Fit) {
        if (allImages && main_) {
            for (int i = 1; i <= main_->imageCount(); ++i) {
                // Only images without an explicit display rectangle are refitted. An image placed
                // by rectangle, as the magnifier is, keeps its place.
                if (main_->displayRect(i).isNull())
                    guard.step([&] {
                        // Each image gets its own guarded step, so a failure in one panel does not
                        // leave the others unfitted.
                        ToolkitImage image = main_->image(i);
                        fitImage(image);
                    });
            }
        } else {
            guard.step([&] {
                ToolkitImage image = CurrentImage();
                fitImage(image);
            });
        }
    } else {
        guard.step([&] {
            ToolkitImage image = CurrentImage();
            // Freezing first means a fitted image zooms from the zoom it shows, not from an older
            // explicit value.
            freezeFitOf(image);
            ImageZoom::zoomTo(image.display(), z, QSize(image.displayedWidth(), image.displayedHeight()));
            storeViewState(image);
            OverlaySlots::rewriteZoomLabel(image, z);
        });
    }
    redisplay();
}

void ViewerTools::mirrorOrientation(const ToolkitImage& image)
{
    if (ctx_.settings.SecDisp != 1 || !hooks.secondaryViewer)
        return;
    DicomViewer* secondary = hooks.secondaryViewer();
    if (!secondary || secondary->imageCount() == 0)
        return;
    ToolkitImage shown = secondary->image(1);
    // Copies rotation and flip only to a separate image object of the same instance. The same
    // object already has the change, and a different instance is none of this command's business.
    if (shown.isSameImage(image) || shown.instanceUid() != image.instanceUid())
        return;
    shown.display().rotation = image.display().rotation;
    shown.display().flip = image.display().flip;
    secondary->redisplay();
}

void ViewerTools::zoomIn()
{
    ToolkitImage image = CurrentImage();
    freezeFitOf(image);
    // For example, a fitted image showing 0.8 is frozen at 0.8 and asked for 0.9. zoomTo freezes
    // again, which then changes nothing.
    zoomTo(image.display().zoom + 0.1);
}

void ViewerTools::zoomOut()
{
    ToolkitImage image = CurrentImage();
    freezeFitOf(image);
    zoomTo(image.display().zoom - 0.1);
}

void ViewerTools::rotateLeft()
{
    ToolkitImage image = CurrentImage();
    image.display().rotateLeft();
    mirrorOrientation(image);
    // A turn changes the displayed shape, so the old zoom no longer fits. The image is fitted
    // again after the secondary display has been updated.
    zoomTo(ImageZoom::Fit);
}

void ViewerTools::rotateRight()
{
    ToolkitImage image = CurrentImage();
    image.display().rotateRight();
    mirrorOrientation(image);
    zoomTo(ImageZoom::Fit);
}

void ViewerTools::flipHorizontal()
{
    ToolkitImage image = CurrentImage();
    // flip holds two bits, 1 for horizontal and 2 for vertical. XOR toggles one of them, so
    // flipping twice restores the image.
    image.display().flip ^= 1;
    mirrorOrientation(image);
    zoomTo(ImageZoom::Fit);
}

void ViewerTools::flipVertical()
{
    ToolkitImage image = CurrentImage();
    image.display().flip ^= 2;
    mirrorOrientation(image);
    zoomTo(ImageZoom::Fit);
}

void ViewerTools::invert()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("ViewerTools InvertImage"));
    // The sign of the window width marks inversion, so 400 becomes -400 and back again. With
    // ApplyToAll, the stored states are negated along with every image on screen so that both stay
    // in step.
    if (viewStates_->ApplyToAll && main_) {
        for (auto& entry : viewStates_->states())
            entry.second.width = -entry.second.width;
        for (int i = 1; i <= main_->imageCount(); ++i)
            guard.step([&] {
                ToolkitImage image = main_->image(i);
                image.display().windowWidth = -image.display().windowWidth;
                OverlaySlots::rewriteWindowLabel(image);
            });
    } else {
        guard.step([&] {
            ToolkitImage image = CurrentImage();
            image.display().windowWidth = -image.display().windowWidth;
            storeViewState(image);
            OverlaySlots::rewriteWindowLabel(image);
        });
    }
    if (main_)
        main_->refresh();
}

void ViewerTools::reset()
{
    // Right after an image came on screen nothing is selected yet: the
    // command is for the image the user sees.
    if (!hasImageToActOn())
        return;
    ErrorGuard guard(ctx_.logger, QStringLiteral("ViewerTools ResetImage"));
    ToolkitImage image = CurrentImage();
    guard.step([&] {
        ToolkitDisplay& d = image.display();
        // Absent: back to nothing; present but empty: left as it is.
        const auto value = [&](quint16 element, double current) {
            // The private 0019 elements 0020 .. 0023 hold edge strength, edge length, rotation and
            // flip. An absent element gives 0, "  " keeps the current value, and "2" gives 2.0.
            if (!image.hasAttribute(0x0019, element))
                return 0.0;
            if (image.attribute(0x0019, element).trimmed().isEmpty())
                return current;
            return image.attributeReal(0x0019, element, current);
        };
        d.edgeStrength = value(0x0020, d.edgeStrength);
        d.edgeLength = int(value(0x0021, d.edgeLength));
        // The mask keeps rotation and flip in 0 .. 3, so a stored 5 becomes 1.
        d.rotation = int(value(0x0022, d.rotation)) & 3;
        d.flip = int(value(0x0023, d.flip)) & 3;
    });
    guard.step([&] {
        image.applyDefaultWindow();
        OverlaySlots::rewriteWindowLabel(image);
        storeViewState(image);
    });
    guard.step([&] {
        if (ctx_.settings.SecDisp == 1)
            emit secondaryImageWanted(image);
    });
    // Fitting comes last, so the geometry uses the restored rotation and flip.
    guard.step([&] { fit(); });
}

void ViewerTools::fit()
{
    if (!hasImageToActOn() || !main_)
        return;
    ToolkitImage image = CurrentImage();
    image.display().fitToWindow = true;
    // The zoom label takes zoomInEffect, because a fitted image's explicit zoom is not what it
    // shows. The redraw below runs even when the image is not in the main viewer.
    if (const int index = indexOf(image, main_)) {
        main_->geometry(index);
        OverlaySlots::rewriteZoomLabel(image, image.display().zoomInEffect);
    }
    main_->redisplay();
}

void ViewerTools::clearViewer()
{
    // The gesture ends and listeners are told before the images go, so nothing goes on acting on a
    // removed image. Every member that held an image is dropped afterwards.
    endGesture();
    emit imagesLeaving();
    if (main_)
        main_->clearImages();
    panImage_.reset();
    selected_.reset();
    drag_.clear();
    regionImage_.reset();
    regionDrawing_ = false;
    marker_.reset();
    markerHost_.reset();
    // A fresh list forgets the old images' states but keeps the current strip start.
    viewStates_ = std::make_unique<ViewStateList>();
    viewStates_->FirstIndex = FirstStripIndex;
    emit currentImageChanged();
}

void ViewerTools::applyPreset(const QString& bodypart)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm cmdApply_Click"));
    guard.step([&] {
        // The preset is read before the empty-viewer check, so the read happens even when nothing
        // is shown.
        const BodypartPreset preset = BodypartPreset::GetWindowOffset(ctx_.AppFolder, bodypart, ctx_.logger);
        if (!main_ || main_->imageCount() == 0)
            return;
        ToolkitImage image = CurrentImage();
        WindowLevel::applyPreset(image, preset);
        redisplay();
    });
}

// --- Wheel ---------------------------------------------------------------------------------------

void ViewerTools::DoMouseWheel(int delta, QPoint position)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("ViewerTools DoMouseWheel"));
    DicomViewer* v = main_;
    if (!v)
        return;
    // Any wheel turn over the viewer switches the left-button tool to pan, even when it hits no
    // image.
    setMouseTool(PanTool);
    const int index = v->hitTest(position);
    if (index == 0)
        return;
    guard.step([&] {
        ToolkitImage image = v->image(index);
        v->geometry(index);  // zoom and scroll in effect now
        // The cursor is made relative to the panel, so the zoom can keep the pixel under it in
        // place.
        const QPoint cursor = position - v->panelRect(index).topLeft();
        // The label and the view state change only when wheelZoom reports a change, for example
        // not at a zoom limit.
        if (ImageZoom::wheelZoom(image.display(), delta, cursor)) {
            OverlaySlots::rewriteZoomLabel(image, image.display().zoom);
            storeViewState(image);
        }
    });
    v->redisplay();
}

// --- Magnifier -------------------------------------------------------------------------------------

void ViewerTools::beginMagnifier(QPoint position)
{
    DicomViewer* v = activeViewer();
    ToolkitImage source = CurrentImage();
    const int index = indexOf(source, v);
    if (index == 0)
        return;
    v->geometry(index);
    // The count and first index are kept before the clone is appended. setFirstIndex then puts the
    // viewer's first index back after the addition.
    magnifierCount_ = v->imageCount();
    magnifierFirst_ = v->firstIndex();
    // A display of its own over the same picture: the main panel stays as it is.
    ToolkitImage magnifier = source.clone();
    ToolkitDisplay& d = magnifier.display();
    d.renderQuality = 1;
    d.renderQualitySecond = 1;
    d.fitToWindow = false;
    // The magnifier's zoom is ZoomFactor times the source's effective zoom, so a source shown at
    // 0.5 gets 0.5 × ZoomFactor.
    d.zoom = MagnifierPlacement::ZoomFactor * source.display().zoomInEffect;
    // The clone starts with no labels, so the overlays are not drawn a second time inside the
    // magnifier.
    magnifier.labels().clear();
    v->addImage(magnifier);
    magnifierIndex_ = v->imageCount();
    v->setFrame(magnifierIndex_, 0, 0, 0);
    v->setFirstIndex(magnifierFirst_);
    magnifying_ = true;
    // The magnifier is placed at once rather than waiting for the first move.
    moveMagnifier(position);
}

void ViewerTools::moveMagnifier(QPoint position)
{
    DicomViewer* v = activeViewer();
    // A move that leaves every image does nothing, so the magnifier stays where it was last
    // placed.
    if (!magnifying_ || !v || magnifierIndex_ == 0 || v->hitTest(position) == 0)
        return;
    const QPointF stored = v->screenToPixel(position);
    // The magnifier's rectangle is placed relative to the cursor and the viewer size, in
    // thousandths of the viewer.
    v->setDisplayRect(magnifierIndex_, MagnifierPlacement::displayThousandths(position, v->size()));
    const QRect window = v->panelRect(magnifierIndex_);
    ToolkitImage magnifier = v->image(magnifierIndex_);
    // The scroll is chosen so that the source pixel under the cursor appears at the cursor's place
    // inside the magnifier window.
    const QPoint scroll = MagnifierPlacement::scrollFor(stored, QSize(magnifier.width(), magnifier.height()),
                                                        magnifier.display(), position - window.topLeft());
    magnifier.display().scrollX = scroll.x();
    magnifier.display().scrollY = scroll.y();
    v->redisplay();
}

void ViewerTools::endMagnifier()
{
    DicomViewer* v = activeViewer();
    // The bounds check covers a viewer that lost images meanwhile. The state is reset below in
    // every case.
    if (v && magnifying_ && magnifierIndex_ > 0 && magnifierIndex_ <= v->imageCount()) {
        v->removeImage(magnifierIndex_);
        v->refresh();
    }
    magnifierIndex_ = 0;
    magnifying_ = false;
}

}  // namespace station
