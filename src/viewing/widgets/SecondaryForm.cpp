/*
 * A top-level window holding a second viewer, dv2. ShowImage writes the image to a copy file and
 * reads it back into dv2, so dv2 shows its own copy. clearImages, closing and the destructor
 * delete that file. Right-button gestures on dv2 are forwarded as signals, bracketed by
 * toolViewerChanged, so the viewer tools act on dv2 during the drag and on mainViewer afterwards;
 * borrowed_ records that such a gesture is running. mirrorWindow and followWindow copy window
 * width and level into dv2's images.
 */
#include "viewing/widgets/SecondaryForm.h"

#include "core/ErrorGuard.h"
#include "dicom_toolkit/ToolkitImageList.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>
#include <cmath>

namespace station {

namespace {
constexpr int TwipsPerPixel = 15;
}

SecondaryForm::SecondaryForm(StationContext& context, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), ctx_(context), main_(mainWindow)
{
    setObjectName(QStringLiteral("SecondaryForm"));
    setWindowTitle(QStringLiteral("Secondary Display"));
    dv2 = new DicomViewer(this);
    dv2->setObjectName(QStringLiteral("dv2"));
    resize(800, 600);

    using Mods = Qt::KeyboardModifiers;
    // toolViewerChanged(dv2) is emitted before gesturePressed, so the press is handled with dv2 as
    // the tools' viewer. Other buttons do nothing here.
    connect(dv2, &DicomViewer::mousePressed, this, [this](Qt::MouseButton button, Mods mods, QPoint at) {
        if (button != Qt::RightButton)
            return;
        borrowed_ = true;
        emit toolViewerChanged(dv2);
        emit gesturePressed(button, mods, at);
    });
    connect(dv2, &DicomViewer::mouseMoved, this, [this](Qt::MouseButtons buttons, Mods mods, QPoint at) {
        // Moves pass on only inside a borrowed gesture and while the right button is still held.
        if (borrowed_ && (buttons & Qt::RightButton))
            emit gestureMoved(buttons, mods, at);
    });
    connect(dv2, &DicomViewer::mouseReleased, this, [this](Qt::MouseButton button, Mods mods, QPoint at) {
        // gestureReleased is emitted before toolViewerChanged(mainViewer), so the release still
        // ends the gesture on dv2.
        if (button != Qt::RightButton || !borrowed_)
            return;
        borrowed_ = false;
        emit gestureReleased(button, mods, at);
        emit toolViewerChanged(mainViewer);
    });
}

SecondaryForm::~SecondaryForm()
{
    QFile::remove(copyPath(ctx_.AppFolder));
}

void SecondaryForm::Form_Load()
{
    if (main_) {
        setWindowIcon(main_->windowIcon());
        const QRect outer = main_->frameGeometry();
        // Puts the left edge at the main window's right frame edge, at the same top.
        move(outer.left() + outer.width(), outer.top());
    }
    showMaximized();
}

void SecondaryForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A minimised window has no usable size to lay dv2 out in.
    if (isMinimized())
        return;
    // A margin of 100 twips beside and 200 below the viewer, as the window was designed.
    const int right = int(std::nearbyint(100.0 / TwipsPerPixel));
    const int bottom = int(std::nearbyint(200.0 / TwipsPerPixel));
    dv2->setGeometry(0, 0, std::max(0, width() - right), std::max(0, height() - bottom));
}

void SecondaryForm::closeEvent(QCloseEvent* event)
{
    // Clears first so the copy file is gone before the window closes.
    clearImages();
    QWidget::closeEvent(event);
}

void SecondaryForm::ShowImage(const ToolkitImage& image)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("SecondaryForm ShowImage"));
    guard.orDefault(false, [&] {
        const QString copy = copyPath(ctx_.AppFolder);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        ToolkitImage source = image;
        source.writeDicom(copy);
        ToolkitImageList list;
        list.read(copy);
        // Items are numbered from 1, so this is the single image just read.
        ToolkitImage shown = list.item(1);
        shown.restoreDisplayState();
        shown.display().fitToWindow = true;
        dv2->setImages(list);
        dv2->refresh();
        show();
        return true;
    });
}

void SecondaryForm::mirrorWindow(const ToolkitImage& current)
{
    // Both settings must be exactly 1.
    if (ctx_.settings.SecDisp != 1 || ctx_.settings.UpdateSecDisp != 1)
        return;
    const QString uid = current.instanceUid();
    // An image without a UID matches nothing, so nothing is mirrored.
    if (uid.isEmpty())
        return;
    // Every image in dv2 with the same UID takes the window, followed by one redisplay for all of
    // them.
    for (int i = 1; i <= dv2->imageCount(); ++i) {
        ToolkitImage copy = dv2->image(i);
        if (copy.instanceUid() != uid)
            continue;
        copy.display().windowWidth = current.display().windowWidth;
        copy.display().windowLevel = current.display().windowLevel;
    }
    dv2->redisplay();
}

void SecondaryForm::followWindow(int width, int level)
{
    // With dv2 empty there is no image 1 to set.
    if (dv2->imageCount() == 0)
        return;
    ToolkitImage copy = dv2->image(1);
    copy.display().windowWidth = width;
    copy.display().windowLevel = level;
    dv2->redisplay();
}

ToolkitImage SecondaryForm::shownImage() const
{
    return dv2->image(1);
}

void SecondaryForm::clearImages()
{
    dv2->clearImages();
    QFile::remove(copyPath(ctx_.AppFolder));
}

}  // namespace station
