// The station's wiring diagram: which component tells which other one what
// happened. Every connection between the main window's components is made
// here, one section per component; a new window adds its section (and its
// command handlers in MainFormCommands.cpp) and touches nothing else.
// The README's "How the station is wired" draws the same picture.
#include "ui/MainForm.h"

#include "core/ErrorGuard.h"
#include "database/widgets/CleanUpDialogs.h"
#include "database/widgets/DatabaseBrowser.h"
#include "database/widgets/FieldEditForm.h"
#include "database/widgets/PatientDataCommands.h"
#include "worklist/PatientQuery.h"
#include "worklist/widgets/PatientQueryForm.h"
#include "core/widgets/MessageBoxReporter.h"
#include "output/StorageServiceControl.h"
#include "ui/OptionChanges.h"
#include "ui/OptionForm.h"
#include "viewing/ViewerLabels.h"
#include "viewing/widgets/ViewerGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>

namespace station {

void MainForm::connectComponents()
{
    AcquisitionSession& s = *session_;

    // --- Scan folder watcher: the inbox tick --------------------------------------------
    connect(&inboxTimer, &QTimer::timeout, this, [this] { session_->watcher.Timer1_Timer(); });
    ScanFolderWatcher& watcher = s.watcher;
    watcher.setStatusText = [this](const QString& text) {
        statusPanels[0]->setText(text);
        statusPanels[0]->repaint();
    };
    watcher.processEvents = [] { QCoreApplication::processEvents(); };
    watcher.setTimerEnabled = [this](bool on) {
        // The tick that the exit stopped must not start the timer again.
        if (on && !exiting_)
            inboxTimer.start();
        else
            inboxTimer.stop();
    };
    watcher.messageText = [this](int n) { return ctx_.messages.text(n); };
    s.pipeline.checkFreeSpace = [this] { checkFreeSpace(); };

    // --- Image creation and inbox DICOM import -> strip, viewer --------------------------
    const auto saveShown = [this] { return viewerTools->saveShownImage(); };
    ImageCreation::Hooks& creation = s.creation.hooks;
    creation.selectedBodypart = [this] { return bodyparts->selectedBodypart(); };
    creation.processEvents = [] { QCoreApplication::processEvents(); };
    creation.setWaitCursor = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    creation.saveCurrentImage = saveShown;
    creation.createThumbnailImage = [this](const QString& path) { strip->CreateThumbnailImage(path); };
    DicomFileImport::Hooks& fileImport = s.fileImport.hooks;
    fileImport.saveCurrentImage = saveShown;
    fileImport.addThumbnail = [this](const QString& path) { strip->AddImportedThumbnail(path); };
    fileImport.processEvents = [] { QCoreApplication::processEvents(); };

    // --- Current patient and study -> caption, status bar, comment, strip, viewer -------
    PatientRecords& patients = s.patients;
    connect(&patients, &PatientRecords::captionChanged, this, &MainForm::setWindowTitle);
    connect(&patients, &PatientRecords::secondaryCaptionChanged, this,
            [this](const QString& caption) { secondaryForm()->setWindowTitle(caption); });
    connect(&patients, &PatientRecords::statusTextChanged, this, &MainForm::showStatus);
    connect(&patients, &PatientRecords::commentChanged, imageComment, &QPlainTextEdit::setPlainText);
    connect(imageComment, &QPlainTextEdit::textChanged, this,
            [this] { session_->patients.setImageComment(imageComment->toPlainText()); });
    connect(&patients, &PatientRecords::studyEnded, this, &MainForm::endStudyOnScreen);
    s.window.stripImagePaths = [this] { return strip->imagePaths(); };

    // --- Exposure strip -> viewer, status bar, menus -------------------------------------
    strip->shownImage = viewerTools;
    connect(strip, &ExposureStrip::newestImageAdded, this, &MainForm::loadNewestImage);
    connect(strip, &ExposureStrip::thumbnailPressed, viewerTools, &ViewerTools::ImgPrev_MouseDown);
    connect(strip, &ExposureStrip::shownEntryRemoved, viewerTools, &ViewerTools::clearViewer);
    connect(strip, &ExposureStrip::imageCountChanged, this, [this](const QString& text) { showStatus(2, text); });
    connect(strip, &ExposureStrip::failed, this, [this](const QString& text) {
        QMessageBox::critical(this, ctx_.identity.ApplicationTitle, text);
    });
    // One strip menu, the routed one: its entries run through the command router.
    connect(strip, &ExposureStrip::popupMenuRequested, this,
            [this](int, QPoint at) { menus->PreviewPopup->popup(at); });

    // --- Viewer tools -> strip, patient, status bar, secondary display, menus ------------
    ViewerTools::Hooks& tools = viewerTools->hooks;
    tools.stripCount = [this] { return strip->layout().count() - 1; };
    tools.stripPath = [this](int i) {
        return i >= 1 && i < strip->layout().count() ? strip->layout().entry(i).path : QString();
    };
    tools.buildLabels = [this](ToolkitImage& image) {
        ViewerLabels::build(image, session_->panel, ctx_.settings.VerticalRuler, ViewerGrid::panelHeight(*mainViewer));
    };
    tools.buildBlankLabels = [](ToolkitImage& image) { ViewerLabels::buildBlank(image); };
    tools.askYesNo = [this](int message) {
        return QMessageBox::question(this, ctx_.identity.ApplicationTitle, ctx_.messages.text(message))
               == QMessageBox::Yes;
    };
    tools.secondaryViewer = [this] { return secondary_ ? secondary_->dv2 : nullptr; };
    tools.updateDicomImage = [this](ToolkitImage& image) { imageUpdate_->UpdateDicomImages(image); };
    tools.processEvents = [] { QCoreApplication::processEvents(); };
    connect(viewerTools, &ViewerTools::stripEntryShown, this, [this](int index) {
        strip->setSelectedThumbnail(index);
        strip->placeSelectionFrame(index, strip->Shape1->palette().color(QPalette::WindowText));
    });
    connect(viewerTools, &ViewerTools::patientImageLoading, this, [this](const ToolkitImage& image) {
        // A received image of another patient or study is shown, nothing more:
        // the current patient and study stay.
        const QString study = session_->study.StudyInstanceUID;
        if (!study.isEmpty() && image.studyUid() == study)
            session_->patients.LoadPatientData(image);
    });
    connect(viewerTools, &ViewerTools::exposureIndexShown, this, [this](const QString& text) { showStatus(3, text); });
    connect(viewerTools, &ViewerTools::secondaryImageWanted, this, [this](const ToolkitImage& image) {
        secondaryForm()->ShowImage(image);
        if (secondary_->isMinimized())
            secondary_->showNormal();
    });
    connect(viewerTools, &ViewerTools::currentImageChanged, this, &MainForm::followCurrentImage);
    connect(viewerTools, &ViewerTools::userMessage, this, [this](int message) { router->inform(message); });
    connect(viewerTools, &ViewerTools::thumbnailRendered, strip, &ExposureStrip::reloadThumbnail);
    connect(viewerTools, &ViewerTools::imageMenuRequested, this, [this](QPoint at) {
        if (QMenu* menu = menus->menu(QStringLiteral("mnuImage")))
            menu->popup(at);
    });
    connect(viewerTools, &ViewerTools::mouseToolChanged, this, &MainForm::showMouseTool);
    // After the tools' own handling of a release: the secondary display follows the window.
    connect(mainViewer, &DicomViewer::mouseReleased, this, [this] {
        if (secondary_)
            secondary_->mirrorWindow(viewerTools->CurrentImage());
    });

    // --- Image update: what a saved image takes from the window --------------------------
    imageUpdate_->currentImage = [this] { return viewerTools->CurrentImage(); };
    imageUpdate_->screen = [this] {
        // The image whose comment the box shows; the other panels carry their own.
        DicomImageUpdate::Screen screen;
        screen.holdsImage = mainViewer->imageCount() > 0 && commentImage_.has_value();
        if (commentImage_)
            screen.firstImage = *commentImage_;
        screen.comment = imageComment->toPlainText();
        return screen;
    };

    // --- Command router: what the commands' enabling asks of the window ------------------
    CommandRouter::State& state = router->state;
    // The image on screen counts, selected or not: right after an exposure the commands act on it.
    state.hasCurrentImage = [this] { return viewerTools->hasImageToActOn(); };
    state.viewerImageCount = [this] { return mainViewer->imageCount(); };
    state.stripImageCount = [this] { return strip->layout().count() - 1; };
    state.currentRotation = [this] {
        return viewerTools->hasImageToActOn() ? viewerTools->CurrentImage().display().rotation : 0;
    };
    state.currentPatientId = [this] { return session_->panel.value(PatientPanel::PatientID); };

    // --- Sending and the storage service --------------------------------------------------
    connect(storage_, &StorageServiceControl::listeningChanged, this,
            [this](bool listening) { ctx_.StoreListening = listening; });
    // The send shows itself (hourglass, status bar, progress window, send boxes,
    // green frame) through SendCommands; the window only routes the strip's button.
    router->attach(strip->cmdSendIMGs);

    // --- Worklist and patient query ------------------------------------------------------
    // (PatientQueryForm)
    connect(worklist_, &WorklistCommands::patientApplied, this, [this](const QString& caption) {
        setWindowTitle(caption);
        acquisition_->setXrayButtonImage(AcquisitionCommands::ReadyImage);
    });

    // --- X-ray sources and file import ---------------------------------------------------
    // A patient made current (typed in, from the worklist, the emergency) readies X-ray;
    // the scanner, the acquisition program and the file commands live in AcquisitionCommands.
    connect(&s.patients, &PatientRecords::xrayButtonImageChanged, acquisition_,
            &AcquisitionCommands::setXrayButtonImage);

    // --- Enhancement, processing preview and presets -------------------------------------
    // Their windows are made when opened (EnhancementCommands); the presets
    // dialog lends itself the region tool and feeds the body-part lists.

    // --- Database browser, patient dialog and clean-up -----------------------------------
    // The browser's row menu runs through the router (PopDBSet, PopDBImages), like every menu.
    databaseBrowser->takePatientAction->disconnect(databaseBrowser);
    databaseBrowser->openImagesAction->disconnect(databaseBrowser);
    connect(databaseBrowser, &DatabaseBrowser::patientTakenOver, this, [this](const QString& caption) {
        setWindowTitle(caption);
        mainTabs->setCurrentIndex(2);
    });
    connect(databaseBrowser, &DatabaseBrowser::addImageToStrip, strip, &ExposureStrip::CreateThumbnailImage);
    connect(databaseBrowser, &DatabaseBrowser::showImageInStrip, this, &MainForm::showStoredImage);
    connect(databaseBrowser, &DatabaseBrowser::removeImageFromStrip, strip, &ExposureStrip::RemoveThumbnail);
    connect(databaseBrowser, &DatabaseBrowser::batchOpenChanged, this, [this](bool on) { strip->batchOpen = on; });
    connect(patientCommands_, &PatientDataCommands::patientApplied, this, &QWidget::setWindowTitle);
    connect(patientCommands_, &PatientDataCommands::tagsSaved, tagView, &DicomTagView::showRows);
    connect(patientCommands_, &PatientDataCommands::refreshLabels, this,
            [this] { ViewerGrid::refreshPatientLabels(*mainViewer, session_->panel); });
    connect(patientCommands_, &PatientDataCommands::patientQueryRequested, this, [this](FieldEditForm* dialog) {
        PatientQuery query(PatientQuery::partnerFrom(ctx_.settings), NetworkTimeouts::fromSettings(ctx_.settings));
        PatientQueryForm form(query, *ctx_.texts, ctx_.logger, dialog);
        connect(&form, &PatientQueryForm::hitTaken, dialog, [dialog](const PatientQueryHit& hit) {
            dialog->takeQueryHit(PatientEntry{hit.lastName, hit.patientId, hit.firstName, hit.birthDate, hit.sex});
        });
        const PatientEntry typed = dialog->entry();
        form.QueryPatient(typed.lastName, typed.patientId, typed.firstName, typed.birthDate);
        form.exec();
    });

    // --- Print, export and mail ----------------------------------------------------------
    // Commands only (registerOutputCommands): the print dialog and the export
    // commands show their own outcome; nothing else in the window follows them.

    // --- Options -------------------------------------------------------------------------
    // Made hidden after the load, beside this window: connectOptions() below.

    // Each window still to come adds its connects under its heading above,
    // its command handlers in registerCommands() and its load and exit steps
    // in MainFormLoad.cpp.
}

// The secondary display exists from its first use on; its wiring is made then.
void MainForm::connectSecondaryDisplay(SecondaryForm* secondary)
{
    secondary->mainViewer = mainViewer;
    // Its right-button gestures borrow the viewer tools.
    connect(secondary, &SecondaryForm::toolViewerChanged, viewerTools, &ViewerTools::useViewer);
    connect(secondary, &SecondaryForm::gesturePressed, viewerTools, &ViewerTools::DoMouseDownEvent);
    connect(secondary, &SecondaryForm::gestureMoved, viewerTools, &ViewerTools::DoMouseMoveEvent);
    connect(secondary, &SecondaryForm::gestureReleased, viewerTools, &ViewerTools::DoMouseUpEvent);
}

// The options dialog is made once the window has loaded (the splash makes
// it hidden, so that its first opening is quick); its wiring is made then.
void MainForm::connectOptions(OptionForm& options)
{
    router->setHandler(MainCommand::Options, [form = &options] { form->exec(); });
    connect(&options, &OptionForm::optionsApplied, this, &MainForm::applyOptionChanges);
}

void MainForm::applyOptionChanges(const OptionChanges& changes)
{
    // Each failure is shown and logged on its own: panels that cannot be
    // switched must not keep the storage service on its old port.
    ErrorGuard guard(ctx_.logger, QStringLiteral("Mainform mnuOptions_Click"));
    MessageBoxReporter reporter(this, ctx_.identity.ApplicationTitle);
    guard.report(reporter, [this] { applyCommandPanels(); });
    // Also when nothing changed: a service that could not listen at load
    // gets its next try once the user has looked at the receiving settings.
    guard.report(reporter, [&] { storage_->applyOptions(changes.previousReceivingPort); });
}

void MainForm::showStoredImage(const QString& path)
{
    for (int i = 1; i < strip->layout().count(); ++i) {
        if (strip->layout().entry(i).path == path) {
            strip->PerformMouseDownOnThumbnail(i, Qt::LeftButton);
            return;
        }
    }
    strip->CreateThumbnailImage(path);
}

void MainForm::showStatus(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 4)
        statusPanels[panel - 1]->setText(text);
}

}  // namespace station
