// ViewerTools: loading strip images, region ends, crop, scale copy and saving back.
#include "viewing/widgets/ViewerTools.h"

#include "core/ErrorGuard.h"
#include "core/StationError.h"
#include "core/UidPath.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "viewing/ImageCrop.h"
#include "viewing/ImageZoom.h"
#include "viewing/OverlaySlots.h"
#include "viewing/RegionRectangle.h"
#include "viewing/RegionWindow.h"
#include "viewing/ScaleRuler.h"
#include "viewing/ThumbnailPicture.h"
#include "viewing/WindowLevel.h"
#include "viewing/widgets/ScaleBurnIn.h"

#include <QFileInfo>
#include <QInputDialog>
#include <algorithm>

namespace station {

namespace {
// The Yes/No question asked before a crop or region window is applied.
constexpr int ApplyRegionMessage = 66;
}

ToolkitImage ViewerTools::loadForDisplay(const QString& path, bool withPatientData)
{
    ToolkitImageList list;
    list.read(path);
    // Items of the list count from 1, so this is the file's first image.
    ToolkitImage image = list.item(1);
    if (withPatientData)
        emit patientImageLoading(image);
    ToolkitDisplay& d = image.display();
    // These are the defaults: quality values and fit. restoreDisplayState runs after them, so a
    // display state stored in the file wins.
    d.renderQuality = 3;
    d.renderQualitySecond = 4;
    d.fitToWindow = true;
    image.restoreDisplayState();
    if (hooks.buildLabels)
        hooks.buildLabels(image);
    // The exposure index appears only when private element 0019,0025 is present and 0018,1405 is
    // not empty.
    if (image.hasAttribute(0x0019, 0x0025) && !image.attribute(0x0018, 0x1405).isEmpty())
        emit exposureIndexShown(QStringLiteral("EXI: ") + image.attribute(0x0018, 0x1405));
    return image;
}

void ViewerTools::LoadImages2(const QString& path, int flag)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("ViewerTools LoadImages2"));
    DicomViewer* v = main_;
    if (!v)
        return;
    // The gesture ends and listeners are told before the viewer empties, and redraw stays off
    // until every panel is filled.
    endGesture();
    emit imagesLeaving();
    v->setRedraw(false);
    v->clearImages();
    viewStates_->FirstIndex = FirstStripIndex;
    const int panels = v->rows() * v->columns();
    // Shown, then frozen at the fit the panel gives it, its view state kept.
    const auto show = [&](ToolkitImage image, int stripIndex) {
        v->addImage(image);
        if (image.hasPixels()) {
            freezeFitOf(image);
            OverlaySlots::rewriteZoomLabel(image, image.display().zoom);
        }
        viewStates_->store(stripIndex, image.hasPixels() ? ViewState::of(image) : ViewState());
    };
    if (panels <= 1) {
        ctx_.debug(QStringLiteral("Loading image on screen."));
        guard.step([&] { show(loadForDisplay(path, flag == 0), viewStates_->FirstIndex); });
    } else {
        const int count = hooks.stripCount ? hooks.stripCount() : 0;
        const auto pathOf = [&](int index) { return hooks.stripPath ? hooks.stripPath(index) : QString(); };
        // The image asked for is always among those shown.
        int at = 0;
        // The loop carries on after a match, so if a path appears twice, the last entry wins.
        for (int i = 1; i <= count && !path.isEmpty(); ++i) {
            if (pathOf(i) == path)
                at = i;
        }
        // The panel window moves only when the asked entry lies outside it. With FirstStripIndex
        // 1, 4 panels and the path at entry 6, the window becomes 6 .. 9.
        if (at != 0 && (at < FirstStripIndex || at >= FirstStripIndex + panels))
            FirstStripIndex = at;
        viewStates_->FirstIndex = FirstStripIndex;
        for (int k = 0; k < panels; ++k) {
            const int index = FirstStripIndex + k;
            // An entry past the strip's end, a removed entry ("") or a file whose load fails gets
            // a blank panel with blank labels.
            const QString file = index <= count ? pathOf(index) : QString();
            const bool loaded = !file.isEmpty()
                                && guard.step([&] { show(loadForDisplay(file, flag == 0 && file == path), index); });
            if (!loaded) {
                ToolkitImage blank;
                guard.step([&] {
                    if (hooks.buildBlankLabels)
                        hooks.buildBlankLabels(blank);
                });
                show(blank, index);
            }
        }
    }
    v->setFirstIndex(1);
    v->setRedraw(true);
    // The first entry's state is made active after redraw is switched back on.
    if (viewStates_->activate)
        viewStates_->activate(1);
    ctx_.debug(QStringLiteral("OK"));
    emit currentImageChanged();
}

void ViewerTools::ImgPrev_MouseDown(int index, Qt::MouseButton button)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm ImgPrev_MouseDown"));
    if (button != Qt::LeftButton || !main_)
        return;
    guard.step([&] {
        // The strip frame moves even when the image is already on screen.
        emit stripEntryShown(index);
    });
    QString path = hooks.stripPath ? hooks.stripPath(index) : QString();
    if (path.isEmpty())
        return;
    // The file's base name is its instance UID. An image already shown is not reloaded, so its
    // unsaved edits stay on screen.
    const QString uid = QFileInfo(path).completeBaseName();
    for (int i = 1; i <= main_->imageCount(); ++i) {
        if (main_->image(i).instanceUid() == uid)
            return;
    }
    showFromStrip(index, index);
}

void ViewerTools::showStripImages(int index)
{
    if (!main_ || !hooks.stripPath || hooks.stripPath(index).isEmpty())
        return;
    emit stripEntryShown(index);
    const int panels = main_->rows() * main_->columns();
    const int count = hooks.stripCount ? hooks.stripCount() : 0;
    // In a grid, the window is pulled back to end at the last entry. With 4 panels, 10 entries and
    // index 9, first is min(9, 7) = 7, showing 7 .. 10. With only 2 entries, min gives -1 and max
    // raises it to 1.
    const int first = panels > 1 ? std::max(1, std::min(index, count - panels + 1)) : index;
    showFromStrip(index, first);
}

int ViewerTools::stripIndexOfCurrentImage()
{
    if (!main_ || main_->imageCount() == 0 || !hasImageToActOn())
        return 0;
    const int viewerIndex = indexOf(CurrentImage(), main_);
    return viewerIndex > 0 ? stripIndexOf(viewerIndex) : 0;
}

void ViewerTools::showFromStrip(int index, int first)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm ImgPrev_MouseDown"));
    const QString path = hooks.stripPath ? hooks.stripPath(index) : QString();
    // Whatever is on screen is saved, however it came there (clicked, or
    // shown by itself as the newest image), and replaces its stored file
    // before anything is loaded: an image read back from the store then
    // shows the user's edits.
    if (!SaveCurrentImage(ctx_.folders.exportFolder()).isEmpty())
        guard.step([&] { saving_.moveSavedOverStored(); });
    if (hooks.processEvents)
        hooks.processEvents();
    // The old states belonged to images now saved, so the list starts again at the new first
    // entry.
    viewStates_ = std::make_unique<ViewStateList>();
    FirstStripIndex = first;
    viewStates_->FirstIndex = first;
    // Recovery for the path runs before the path is loaded.
    guard.step([&] { saving_.recover(path); });
    // Flag -1: the strip image is shown without its patient data being offered to the study.
    LoadImages2(path, -1);
    zoomTo(ImageZoom::Fit, true);
    main_->refresh();
    if (main_->imageCount() > 0) {
        guard.step([&] {
            // The entry asked for is the one the commands act on, in whichever panel.
            const QString uid = QFileInfo(path).completeBaseName();
            // The current panel stands in when no panel's UID matches; otherwise the last match is
            // used.
            int at = main_->currentIndex();
            for (int i = 1; i <= main_->imageCount(); ++i) {
                if (main_->image(i).instanceUid() == uid)
                    at = i;
            }
            // A grid marks the panel through select, while a single panel only needs the viewer's
            // current index.
            if (main_->rows() * main_->columns() > 1)
                select(at);
            else
                main_->setCurrentIndex(at);
            selected_ = main_->image(at);
            if (ctx_.settings.SecDisp == 1)
                emit secondaryImageWanted(*selected_);
        });
        emit currentImageChanged();
    }
    main_->setFocus();
}

// --- Region ends ------------------------------------------------------------------------------

void ViewerTools::endRegionWindow()
{
    if (!regionImage_)
        return;
    // A tiny rectangle, or No to the question, drops the region without changing anything.
    if (RegionRectangle::isNegligible(regionLabel_.width, regionLabel_.height)
        || (hooks.askYesNo && !hooks.askYesNo(ApplyRegionMessage))) {
        dropRegion();
        return;
    }
    // The image and the rectangle are copied before dropRegion so they outlive it.
    ToolkitImage image = *regionImage_;
    const QRectF rectangle = RegionRectangle::normalised(regionLabel_);
    dropRegion();
    // The panel's geometry is brought up to date, so the rectangle in panel pixels matches the
    // zoom and scroll in effect.
    if (const int index = indexOf(image))
        activeViewer()->geometry(index);
    RegionWindow::ReCalculateWL(image, rectangle, true, ctx_.logger);
    storeViewState(image);
    redisplay();
}

void ViewerTools::endCrop()
{
    if (!regionImage_)
        return;
    if (RegionRectangle::isNegligible(regionLabel_.width, regionLabel_.height)
        || (hooks.askYesNo && !hooks.askYesNo(ApplyRegionMessage))) {
        dropRegion();
        return;
    }
    ErrorGuard guard(ctx_.logger, QStringLiteral("CutROI"));
    ToolkitImage source = *regionImage_;
    const QRectF rectangle = RegionRectangle::normalised(regionLabel_);
    dropRegion();
    if (const int index = indexOf(source))
        activeViewer()->geometry(index);
    setCursor(Qt::WaitCursor);
    // When no crop comes back, nothing is saved and only the cursor is restored.
    std::optional<ToolkitImage> crop = ImageCrop::CutROI(source, rectangle, ctx_.settings, ctx_.logger);
    if (crop) {
        // The crop goes to the scan inbox as a new image. The source's edits are then saved, the
        // viewer is emptied, and the saved copy replaces its stored file.
        guard.step([&] { ImageCrop::deliverToInbox(*crop, ctx_.folders.scanFolder()); });
        SaveCurrentImage(ctx_.folders.exportFolder());
        if (hooks.processEvents)
            hooks.processEvents();
        setMouseTool(PanTool);
        guard.step([&] { saving_.moveSavedOverStored(); });
    }
    unsetCursor();
}

// --- Saving back ----------------------------------------------------------------------------------

QString ViewerTools::SaveCurrentImage(const QString& folder)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm SaveCurrentImage"));
    if (!main_ || main_->imageCount() == 0)
        return {};
    // A held button or a drag must not go on editing an image once it is saved.
    endGesture();
    emit imagesLeaving();
    // The current image is taken before the loop, which excludes it and blank panels from the
    // others.
    const ToolkitImage current = main_->currentImage();
    QList<ToolkitImage> others;
    for (int i = 1; i <= main_->imageCount(); ++i) {
        const ToolkitImage image = main_->image(i);
        if (image.hasPixels() && !image.isSameImage(current))
            others << image;
    }
    // Every panel keeps what the user made of it; their copies are moved
    // at once, the viewer lets go of them below.
    for (const ToolkitImage& image : others) {
        if (!saveImage(image, folder).isEmpty())
            guard.step([&] { saving_.moveSavedOverStored(); });
    }
    QString path;
    // The current image's copy is not moved here; per the header, it waits for SaveOnSwitch.
    if (current.hasPixels())
        path = saveImage(current, folder);
    // The viewer empties even when a save failed.
    clearViewer();
    if (hooks.processEvents)
        hooks.processEvents();
    return path;
}

QString ViewerTools::saveImage(ToolkitImage image, const QString& folder)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm SaveCurrentImage"));
    const QString path = guard.orDefault(QString(), [&] {
        // The hook and the display state are written into the image before the save, so the file
        // holds both.
        if (hooks.updateDicomImage)
            hooks.updateDicomImage(image);
        image.storeDisplayState();
        return saving_.save(image, folder);
    });
    if (path.isEmpty())
        return {};
    guard.step([&] {
        // The thumbnail lives in ImageStore under the instance UID with ".jpg", and the signal
        // fires only when it was written.
        if (ThumbnailPicture::ExportFile(
                image, UidPath::fileIn(ctx_.settings.ImageStore, image.instanceUid(), QStringLiteral(".jpg")), ctx_.logger))
            emit thumbnailRendered(image.instanceUid());
    });
    return path;
}

PendingMove ViewerTools::saveShownImage()
{
    if (SaveCurrentImage(ctx_.folders.exportFolder()).isEmpty())
        return {};
    return saving_.handOver();
}

bool ViewerTools::settle(const PendingMove& move)
{
    // An empty move counts as settled.
    return move.isEmpty() || saving_.move(move);
}

void ViewerTools::saveShownImageAtExit()
{
    if (!SaveCurrentImage(ctx_.folders.exportFolder()).isEmpty())
        saving_.moveSavedOverStored();
    // Any copies still waiting are moved now, as far as is possible.
    saving_.settle();
}

// --- Scale copy ----------------------------------------------------------------------------------

void ViewerTools::CreateImageWithScale(int millimetres)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm CreateImageWithScale"));
    if (!main_ || main_->imageCount() == 0)
        return;
    guard.step([&] {
        ctx_.debug(QStringLiteral("Getting selected image."));
        ToolkitImage source = CurrentImage();
        ctx_.debug(QStringLiteral("Updating Window Width / Level values"));
        // The current window is written into the source's attributes before copying, so the copy
        // carries it.
        WindowLevel::storeWindowAttributes(source);
        ctx_.debug(QStringLiteral("Getting PixelSpacing value."));
        const double spacing = ScaleRuler::pixelSpacing(source);
        // !(spacing > 0) also rejects NaN. The message is shown first, then the throw ends the
        // guarded step so nothing is written.
        if (!(spacing > 0)) {
            emit userMessage(NoPixelSpacingMessage);
            throw StationError(StationError::InvalidUseOfNull,
                               QStringLiteral("The image has no Pixel Spacing: a scale in millimetres needs it"));
        }
        ctx_.debug(QStringLiteral("Creating new image."));
        // The displayed area is copied at factor 1.0, and its labels are cleared so only the ruler
        // and its text are burnt in.
        ToolkitImage copy = source.copyRegion(0, 0, source.displayedWidth(), source.displayedHeight(), 1.0, 1);
        copy.labels().clear();
        ctx_.debug(QStringLiteral("Creating text label."));
        ctx_.debug(QStringLiteral("Creating ruler label."));
        const ScaleRuler::Labels labels =
            ScaleRuler::labelsFor(millimetres, spacing, QSize(copy.width(), copy.height()));
        ctx_.debug(QStringLiteral("Add labels to new image."));
        ctx_.debug(QStringLiteral("Burn labels into image."));
        // Bits stored come from 0028,0101, with the copy's own value used when that element is
        // absent.
        const int bits = source.attributeInt(0x0028, 0x0101, copy.pixels().bitsStored);
        ToolkitImage burnt = ScaleBurnIn::burn(copy, {labels.ruler, labels.text}, bits);
        ctx_.debug(QStringLiteral("Writing image attributes."));
        ToolkitImage result = ScaleBurnIn::withAttributesOf(source, burnt, copy);
        ctx_.debug(QStringLiteral("Write file to disk."));
        ImageCrop::deliverToInbox(result, ctx_.folders.scanFolder());
    });
}

void ViewerTools::createImageWithCustomScale()
{
    std::optional<QString> answer;
    // The hook, when set, replaces the built-in dialog.
    if (hooks.askScaleLength) {
        answer = hooks.askScaleLength();
    } else {
        QString title = QStringLiteral("Scale");
        QString prompt = QStringLiteral("Length of the scale in mm (1 - 499):");
        if (ctx_.texts) {
            LanguageTexts::Batch batch(*ctx_.texts);
            // A failing lookup keeps the built-in title and prompt.
            try {
                if (const QString t = ctx_.texts->ComponentText(QStringLiteral("InputBoxScaleTitle")); !t.isEmpty())
                    title = t;
                if (const QString t = ctx_.texts->ComponentText(QStringLiteral("InputBoxScaleMessage")); !t.isEmpty())
                    prompt = t;
            } catch (...) {
                // The built-in texts stand in.
            }
        }
        bool ok = false;
        // 250 is the dialog's starting value, and Cancel leaves the answer empty.
        const QString text = QInputDialog::getText(main_, title, prompt, QLineEdit::Normal, QStringLiteral("250"), &ok);
        if (ok)
            answer = text;
    }
    if (!answer)
        return;
    // An answer that customLength does not accept makes no copy.
    if (const std::optional<int> length = ScaleRuler::customLength(*answer))
        CreateImageWithScale(*length);
}

}  // namespace station
