/*
 * Keeps the main window's viewer, exposure strip, secondary display and comment box in step as
 * images arrive, are selected and a study ends. loadNewestImage saves what is shown, selects the
 * new path's strip entry, loads it and frames it by archive state. followCurrentImage writes the
 * box's text back into the previously tracked image before showing the next one's comment.
 * endStudyOnScreen tears the screen down in guarded steps. The secondary form is made on first
 * request and wired then.
 */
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

void MainForm::loadNewestImage(const QString& path)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm LoadLastImage"));
    // Images still on screen are saved before the newest one replaces them.
    guard.step([&] {
        // The saved file is moved over the stored one only when the save returned a path; an empty
        // viewer skips both.
        if (mainViewer->imageCount() > 0 && !viewerTools->SaveCurrentImage(ctx_.folders.exportFolder()).isEmpty())
            viewerTools->saving().moveSavedOverStored();
    });
    // Searches backwards from the last strip entry; entry 0 is never compared, so an unknown path
    // ends at index 0. With a count of 4, entries 3, 2 and 1 are checked.
    int index = strip->layout().count() - 1;
    while (index > 0 && strip->layout().entry(index).path != path)
        --index;
    strip->setSelectedThumbnail(index);
    strip->setPopupThumbnail(index);
    guard.step([&] {
        // Index 0 means no entry matched, so the tools fall back to the first real entry, 1.
        viewerTools->FirstStripIndex = index > 0 ? index : 1;
        viewerTools->LoadImages2(path, 0);
        if (ctx_.settings.SecDisp == 1 && mainViewer->imageCount() > 0) {
            secondaryForm()->ShowImage(mainViewer->image(1));
            if (secondary_->isMinimized())
                secondary_->showNormal();
        }
    });
    mainViewer->refresh();
    guard.step([&] {
        // Blue frame for an image not yet archived, green once the first node has it.
        const ToolkitImage shown = mainViewer->image(1);
        session_->database.OpenPatientDatabase();
        const auto archived = session_->database.QueryPatientDatabase(
            [&](PatientDatabase& d) { return d.archivedState(shown.instanceUid()); });
        session_->database.ClosePatientDatabase();
        // Green needs a query result, a state inside it, and a state of 1 or -1; anything else,
        // including no record, gives blue.
        const bool isArchived = archived && *archived && std::abs(**archived) == 1;
        strip->placeSelectionFrame(index, isArchived ? QColor(0, 255, 0) : QColor(68, 68, 255));
    });
}

SecondaryForm* MainForm::secondaryForm()
{
    // Created and wired once; later calls return the same form.
    if (!secondary_) {
        secondary_ = new SecondaryForm(ctx_, this);
        connectSecondaryDisplay(secondary_);
    }
    return secondary_;
}

void MainForm::hookShowSecondaryDisplay()
{
    secondaryForm()->Form_Load();
}

void MainForm::hookCloseSecondaryDisplay()
{
    // A form never created is not made just to be closed.
    if (!secondary_)
        return;
    secondary_->clearImages();
    secondary_->close();
}

void MainForm::followCurrentImage()
{
    // Only an image of the main viewer: the secondary display shows copies.
    std::optional<ToolkitImage> now;
    // A current image that is not in the main viewer or has no pixels leaves the tracked image and
    // the box untouched.
    if (mainViewer->imageCount() > 0 && viewerTools->hasImageToActOn()) {
        const ToolkitImage current = viewerTools->CurrentImage();
        for (int i = 1; i <= mainViewer->imageCount() && !now; ++i) {
            if (mainViewer->image(i).isSameImage(current) && current.hasPixels())
                now = current;
        }
        if (!now)
            return;
    }
    // Same image again: returning here keeps the typed text from being written back and reloaded.
    if (commentImage_ && now && commentImage_->isSameImage(*now))
        return;
    if (commentImage_)
        commentImage_->setAttribute(tag::ImageComments, imageComment->toPlainText().trimmed());
    commentImage_ = now;
    const QString comment = now ? now->attribute(tag::ImageComments) : QString();
    {
        // Blocks the box's textChanged while the text is loaded, so the session gets the comment
        // once, on the line below.
        const QSignalBlocker quiet(imageComment);
        imageComment->setPlainText(comment);
    }
    session_->patients.setImageComment(comment);
}

void MainForm::endStudyOnScreen()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("Mainform ClearStudy"));
    guard.step([&] { strip->hideSelectionFrame(); });
    PendingMove move;
    guard.step([&] { move = viewerTools->saveShownImage(); });
    guard.step([&] { strip->removeThumbnails(); });
    guard.step([&] {
        strip->resetStrip();
        viewerTools->clearViewer();
    });
    guard.step([&] {
        if (ctx_.settings.SecDisp == 1 && secondary_)
            secondary_->clearImages();
    });
    // Only now, after the viewer let go of the stored file.
    guard.step([&] { viewerTools->settle(move); });
    guard.step([&] {
        // Panels 2 and 3 hold the strip's image count and the shown exposure index.
        showStatus(2, QString());
        showStatus(3, QString());
    });
    guard.step([&] { imageComment->setPlainText(QString()); });
    guard.step([&] { strip->resetScroll(); });
}

void MainForm::hookSaveShownImage()
{
    viewerTools->saveShownImageAtExit();
}

}  // namespace station
