#include "ui/MainForm.h"

#include "core/BodypartCatalog.h"
#include "core/ErrorGuard.h"
#include "core/ProcessUtils.h"
#include "core/RegistryImport.h"
#include "core/SettingsPersistence.h"
#include "core/widgets/MessageBoxReporter.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "viewing/ViewerLabels.h"
#include "viewing/widgets/ViewerGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <exception>

namespace station {

void MainForm::wireStrip()
{
    strip = new ExposureStrip(ctx_, session_->patients, session_->study, centralWidget());
    static_cast<QBoxLayout*>(centralWidget()->layout())->insertWidget(0, strip);
    strip->viewer = DV0;
    cmdTouchPreviewUp = strip->cmdTouchPreviewUp;
    cmdTouchPreviewDown = strip->cmdTouchPreviewDown;
    showNewestImage = [this](const QString& path) { loadNewestImage(path); };
    ExposureStrip::Hooks& hooks = strip->hooks;
    hooks.showNewestImage = [this](const QString& path) {
        if (showNewestImage)
            showNewestImage(path);
    };
    hooks.showStripImage = [this](int index, Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            showNewestImage(strip->layout().entry(index).path);
    };
    hooks.setStatusText = [this](int panel, const QString& text) {
        if (panel >= 1 && panel <= 4)
            statusPanels[panel - 1]->setText(text);
    };
    session_->creation.hooks.createThumbnailImage = [this](const QString& path) { strip->CreateThumbnailImage(path); };
    // One strip menu, the routed one: its entries run through the command router.
    connect(strip, &ExposureStrip::popupMenuRequested, this,
            [this](int, QPoint at) { menus->PreviewPopup->popup(at); });

    PatientWindowHooks& window = session_->window;
    window.commentText = [this] { return txtImageComment->toPlainText(); };
    window.setCommentText = [this](const QString& text) { txtImageComment->setPlainText(text); };
    window.hideThumbnailFrame = [this] { strip->hideSelectionFrame(); };
    window.removeThumbnails = [this] { strip->removeThumbnails(); };
    window.resetStripAndViewer = [this] {
        strip->resetStrip();
        DV0->clearImages();
    };
    window.clearSecondaryDisplay = [this] {
        if (secondary_)
            secondary_->clearImages();
    };
    window.setSecondaryCaption = [this](const QString& caption) { secondaryForm()->setWindowTitle(caption); };
    window.resetStripScroll = [this] { strip->resetScroll(); };
    window.stripImagePaths = [this] { return strip->imagePaths(); };
}

void MainForm::loadNewestImage(const QString& path)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm LoadLastImage"));
    // Images still on screen are saved before the newest one replaces them.
    guard.step([&] {
        if (DV0->imageCount() > 0 && !viewerTools->SaveCurrentImage(ctx_.folders.exportFolder()).isEmpty())
            viewerTools->saving().moveSavedOverStored();
    });
    int index = strip->layout().count() - 1;
    while (index > 0 && strip->layout().entry(index).path != path)
        --index;
    strip->setSelectedThumbnail(index);
    strip->setPopupThumbnail(index);
    guard.step([&] {
        viewerTools->FirstStripIndex = index > 0 ? index : 1;
        viewerTools->LoadImages2(path, 0);
        if (ctx_.settings.SecDisp == 1 && DV0->imageCount() > 0) {
            secondaryForm()->ShowImage(DV0->image(1));
            if (secondary_->isMinimized())
                secondary_->showNormal();
        }
    });
    DV0->refresh();
    guard.step([&] {
        // Blue frame for an image not yet archived, green once the first node has it.
        const ToolkitImage shown = DV0->image(1);
        session_->database.OpenPatientDatabase();
        const auto archived = session_->database.QueryPatientDatabase(
            [&](PatientDatabase& d) { return d.archivedState(shown.instanceUid()); });
        session_->database.ClosePatientDatabase();
        const bool isArchived = archived && *archived && std::abs(**archived) == 1;
        strip->placeSelectionFrame(index, isArchived ? QColor(0, 255, 0) : QColor(68, 68, 255));
    });
}

SecondaryForm* MainForm::secondaryForm()
{
    if (!secondary_) {
        secondary_ = new SecondaryForm(ctx_, this);
        secondary_->mainViewer = DV0;
        // Its right-button gestures borrow the viewer tools.
        SecondaryForm::ToolHooks& borrowed = secondary_->tools;
        borrowed.useViewer = [this](DicomViewer* viewer) { viewerTools->useViewer(viewer); };
        borrowed.mouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
            viewerTools->DoMouseDownEvent(b, m, p);
        };
        borrowed.mouseMove = [this](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPoint p) {
            viewerTools->DoMouseMoveEvent(b, m, p);
        };
        borrowed.mouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
            viewerTools->DoMouseUpEvent(b, m, p);
        };
    }
    return secondary_;
}

void MainForm::hookShowSecondaryDisplay()
{
    secondaryForm()->Form_Load();
}

void MainForm::hookCloseSecondaryDisplay()
{
    if (!secondary_)
        return;
    secondary_->clearImages();
    secondary_->close();
}

void MainForm::wireViewerTools()
{
    imageUpdate_ = std::make_unique<DicomImageUpdate>(ctx_, session_->patients, session_->study, tags_);
    viewerTools = new ViewerTools(ctx_, this);
    viewerTools->attach(DV0);
    imageUpdate_->currentImage = [this] { return viewerTools->CurrentImage(); };
    imageUpdate_->screen = [this] {
        // The image whose comment the box shows; the other panels carry their own.
        DicomImageUpdate::Screen screen;
        screen.holdsImage = DV0->imageCount() > 0 && commentImage_.has_value();
        if (commentImage_)
            screen.firstImage = *commentImage_;
        screen.comment = txtImageComment->toPlainText();
        return screen;
    };
    ViewerTools::Hooks& h = viewerTools->hooks;
    h.stripCount = [this] { return strip->layout().count() - 1; };
    h.stripPath = [this](int i) {
        return i >= 1 && i < strip->layout().count() ? strip->layout().entry(i).path : QString();
    };
    h.placeStripFrame = [this](int i) {
        strip->setSelectedThumbnail(i);
        strip->placeSelectionFrame(i, strip->Shape1->palette().color(QPalette::WindowText));
    };
    h.buildLabels = [this](ToolkitImage& image) {
        ViewerLabels::build(image, session_->panel, ctx_.settings.VerticalRuler, ViewerGrid::panelHeight(*DV0));
    };
    h.buildBlankLabels = [](ToolkitImage& image) { ViewerLabels::buildBlank(image); };
    h.loadPatientData = [this](const ToolkitImage& image) {
        // A received image of another patient or study is shown, nothing more:
        // the current patient and study stay.
        const QString study = session_->study.StudyInstanceUID;
        if (!study.isEmpty() && image.studyUid() == study)
            session_->patients.LoadPatientData(image);
    };
    h.setStatusText = [this](int panel, const QString& text) {
        if (panel >= 1 && panel <= 4)
            statusPanels[panel - 1]->setText(text);
    };
    h.askYesNo = [this](int message) {
        return QMessageBox::question(this, ctx_.identity.ApplicationTitle, ctx_.messages.text(message))
               == QMessageBox::Yes;
    };
    h.showOnSecondary = [this](const ToolkitImage& image) {
        secondaryForm()->ShowImage(image);
        if (secondary_->isMinimized())
            secondary_->showNormal();
    };
    h.secondaryViewer = [this] { return secondary_ ? secondary_->dv2 : nullptr; };
    h.updateDicomImage = [this](ToolkitImage& image) { imageUpdate_->UpdateDicomImages(image); };
    h.processEvents = [] { QCoreApplication::processEvents(); };
    connect(viewerTools, &ViewerTools::currentImageChanged, this, &MainForm::followCurrentImage);
    connect(viewerTools, &ViewerTools::userMessage, this, [this](int message) { router->inform(message); });
    connect(viewerTools, &ViewerTools::thumbnailRendered, strip, &ExposureStrip::reloadThumbnail);
    connect(viewerTools, &ViewerTools::imageMenuRequested, this, [this](QPoint at) {
        if (QMenu* menu = menus->menu(QStringLiteral("mnuImage")))
            menu->popup(at);
    });
    // After the tools' own handling of a release: the secondary display follows the window.
    connect(DV0, &DicomViewer::mouseReleased, this, [this] {
        if (secondary_)
            secondary_->mirrorWindow(viewerTools->CurrentImage());
    });

    const auto saveShown = [this] { return viewerTools->saveShownImage(); };
    session_->creation.hooks.saveCurrentImage = saveShown;
    // DICOM files from the inbox (received images, crops, scale copies).
    session_->fileImport.hooks.saveCurrentImage = saveShown;
    session_->fileImport.hooks.addThumbnail = [this](const QString& path) { strip->AddImportedThumbnail(path); };
    session_->fileImport.hooks.processEvents = [] { QCoreApplication::processEvents(); };
    session_->window.saveShownImage = saveShown;
    session_->window.resetStripAndViewer = [this] {
        strip->resetStrip();
        viewerTools->clearViewer();
    };
    strip->hooks.saveShownImage = saveShown;
    strip->hooks.clearViewer = [this] { viewerTools->clearViewer(); };
    strip->hooks.showStripImage = [this](int index, Qt::MouseButton button) {
        viewerTools->ImgPrev_MouseDown(index, button);
    };
}

void MainForm::followCurrentImage()
{
    // Only an image of the main viewer: the secondary display shows copies.
    std::optional<ToolkitImage> now;
    if (DV0->imageCount() > 0 && viewerTools->hasImageToActOn()) {
        const ToolkitImage current = viewerTools->CurrentImage();
        for (int i = 1; i <= DV0->imageCount() && !now; ++i) {
            if (DV0->image(i).isSameImage(current) && current.hasPixels())
                now = current;
        }
        if (!now)
            return;
    }
    if (commentImage_ && now && commentImage_->isSameImage(*now))
        return;
    if (commentImage_)
        commentImage_->setAttribute(tag::ImageComments, txtImageComment->toPlainText().trimmed());
    commentImage_ = now;
    const QSignalBlocker quiet(txtImageComment);
    txtImageComment->setPlainText(now ? now->attribute(tag::ImageComments) : QString());
}

void MainForm::hookSaveShownImage()
{
    viewerTools->saveShownImageAtExit();
}

}  // namespace station
