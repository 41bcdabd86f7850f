#include "ui/MainForm.h"

#include "output/widgets/ExportCommands.h"
#include "output/widgets/PrintDialogForm.h"
#include "output/widgets/StoreStatusForm.h"
#include "database/widgets/CleanUpDialogs.h"
#include "database/widgets/DatabaseBrowser.h"
#include "database/widgets/PatientDataCommands.h"
#include "ui/AboutForm.h"
#include "ui/HelpLauncher.h"
#include "viewing/widgets/ViewerGrid.h"

#include <QAction>
#include <QRegularExpression>

namespace station {

// Every control of the panels, menus and the patient tab leads through the
// router; a command registered here enables its controls, the others stay
// disabled until their operation exists.
void MainForm::registerCommands()
{
    using C = MainCommand;
    router->setHandler(C::Exit, [this] { ExitApplication(); });
    router->setHandler(C::About, [this] { AboutForm(ctx_, this).exec(); });
    router->setHandler(C::Help, [this] { HelpLauncher::run(ctx_, windowTitle()); });
    router->setHandler(C::NewStudy, [this] { session_->patients.ClearStudy(); });
    router->setHandler(C::Emergency, [this] {
        session_->patients.applyEmergencyPatient(captionOf(QStringLiteral("tbGeneral_notfall")));
        acquisition_->acquire();  // the emergency study is exposed at once
    });
    router->setHandler(C::CheckAll, [this] { strip->PreviewPopupCheck(); });
    router->setHandler(C::CheckOriginals, [this] { strip->PreviewPopupCheckOriginals(); });
    router->setHandler(C::UncheckAll, [this] { strip->PreviewPopupUncheck(); });
    router->setHandler(C::RemoveSelected, [this] { strip->PreviewPopupDelete(); });
    router->setHandler(C::RemoveChecked, [this] { strip->PreviewPopupDeleteChecked(); });
    // The browser, the patient dialog and the clean-up.
    router->setHandler(C::SetPatientFromBrowser, [this] { databaseBrowser->takeSelectedPatient(); });
    router->setHandler(C::OpenImageList, [this] { databaseBrowser->openSelectedImageList(); });
    router->setHandler(C::NewPatient, [this] { patientCommands_->newPatient(); });
    router->setHandler(C::EditPatient, [this] { patientCommands_->editPatient(); });
    router->setHandler(C::EditEmergencyPatient, [this] { patientCommands_->editEmergencyPatient(); });
    router->setHandler(C::CleanUp, [this] { cleanUpDialogs_->showCleanUp(CleanUpForm::Opening::Manual); });
    router->setHandler(C::StoreStatus, [this] { showStoreStatus(); });
    // Sending; the router asks about the emergency patient first and refreshes the labels after.
    router->setHandler(C::Send, [this] { send_->send(); });
    router->setHandler(C::RefreshLabels, [this] { ViewerGrid::refreshPatientLabels(*mainViewer, session_->panel); });

    registerOutputCommands();
    // The worklist; for the emergency study the router refreshes the labels and goes on sending.
    router->setHandler(C::Worklist, [this] {
        worklist_->open(WorklistApply::Mode::NewPatient);
        ViewerGrid::refreshPatientLabels(*mainViewer, session_->panel);
    });
    router->setHandler(C::AssignWorklistToEmergency, [this] { worklist_->open(WorklistApply::Mode::Assignment); });

    // Enhancement, the preview and the presets dialog.
    const auto enhancementCaptions = [this] {
        return QStringList{captionOf(QStringLiteral("cmdImgEnhancement_0")),
                           captionOf(QStringLiteral("cmdImgEnhancement_1")),
                           captionOf(QStringLiteral("cmdImgEnhancement_2"))};
    };
    for (const auto& [command, strength] : {std::pair{C::EnhanceSoft, 0}, std::pair{C::EnhanceMedium, 1},
                                            std::pair{C::EnhanceStrong, 2}})
        router->setHandler(command, [this, enhancementCaptions, strength] {
            enhancement_->enhance(strength, enhancementCaptions());
        });
    router->setHandler(C::ProcessingPreview, [this, enhancementCaptions] {
        enhancement_->openPreview(enhancementCaptions());
    });
    // The tool in use now is handed back when the dialog closes.
    router->setHandler(C::EditPresets, [this] { enhancement_->openPresets(viewerTools->MouseTool); });

    // X-ray and the file commands.
    router->setHandler(C::Acquire, [this] { acquisition_->acquire(); });
    router->setHandler(C::ImportPicture, [this] { acquisition_->fileCommands().OpenImage(); });
    router->setHandler(C::OpenImageFiles, [this] { acquisition_->fileCommands().openFilesUnderOwnNames(); });
    router->setHandler(C::ImportDicom, [this] { acquisition_->fileCommands().importDicomFiles(); });
    for (const auto& [command, index] : {std::pair{C::SourceScanner, 0}, std::pair{C::SourcePanel, 1},
                                         std::pair{C::SourceTwain, 2}}) {
        router->setHandler(command, [this, index] {
            acquisition_->chooseSourceEntry(captionOf(QStringLiteral("mnuFileSourceOption_%1").arg(index)));
        });
    }

    registerViewerCommands();

    router->attach(menus);
    router->attach(mainTabs);

    // Tool buttons and entries stay down while their tool is active, whoever chose it.
    for (const char* key : {"pan", "roi", "magnify", "roiwl"}) {
        if (QPushButton* b = standardPanel->tbImage->button(QString::fromLatin1(key)))
            b->setCheckable(true);
    }
    for (const char* entry : {"mnuPan", "mnuMag", "mnuROI", "mnuROIWL"}) {
        if (QAction* a = menus->entry(QString::fromLatin1(entry)))
            a->setCheckable(true);
    }
}

void MainForm::showStoreStatus()
{
    if (!storeStatus_)
        storeStatus_ = new StoreStatusForm(*storage_, ctx_.settings, *ctx_.texts, ctx_.logger,
                                           ctx_.identity.ApplicationTitle, this);
    storeStatus_->show();
    storeStatus_->raise();
    storeStatus_->activateWindow();
}

void MainForm::registerOutputCommands()
{
    using C = MainCommand;
    router->setHandler(C::Print, [this] { showPrintDialog(); });
    // The menu entry has no guard of its own: without an image on screen it does nothing.
    router->setHandler(C::ExportDicom, [this] {
        if (viewerTools->hasImageToActOn())
            exportCommands_->ExportDicom(viewerTools->CurrentImage());
    });
    router->setHandler(C::ExportEmail, [this] { exportCommands_->ExportEmail(strip->layout().checkedPaths()); });
}

// Modal, owned by this window; the film is made from the image the commands
// act on and carries this window's image comment when the user asks for it.
void MainForm::showPrintDialog()
{
    PrintDialogForm dialog(*ctx_.texts, ctx_.messages, ctx_.logger, ctx_.settings, ctx_.store,
                           ctx_.identity.ApplicationTitle, viewerTools->CurrentImage(), imageComment->toPlainText(),
                           this);
    dialog.exec();
}

void MainForm::registerViewerCommands()
{
    using C = MainCommand;
    ViewerTools* tools = viewerTools;
    const std::pair<C, void (ViewerTools::*)()> plain[] = {
        {C::RotateLeft, &ViewerTools::rotateLeft},         {C::RotateRight, &ViewerTools::rotateRight},
        {C::ZoomIn, &ViewerTools::zoomIn},                 {C::ZoomOut, &ViewerTools::zoomOut},
        {C::FlipHorizontal, &ViewerTools::flipHorizontal}, {C::FlipVertical, &ViewerTools::flipVertical},
        {C::Invert, &ViewerTools::invert},                 {C::ResetView, &ViewerTools::reset},
        {C::FitOnScreen, &ViewerTools::fit},               {C::SideMarkerRight, &ViewerTools::startSideMarker},
        {C::ScaleCopyCustom, &ViewerTools::createImageWithCustomScale},
    };
    for (const auto& [command, operation] : plain)
        router->setHandler(command, [tools, operation] { (tools->*operation)(); });
    for (const auto& [command, millimetres] : {std::pair{C::ScaleCopy50, 50}, std::pair{C::ScaleCopy100, 100},
                                               std::pair{C::ScaleCopy150, 150}, std::pair{C::ScaleCopy200, 200}})
        router->setHandler(command, [tools, millimetres] { tools->CreateImageWithScale(millimetres); });

    router->setHandler(C::PanTool, [this] { selectTool(ViewerTools::PanTool); });
    router->setHandler(C::CropTool, [this] { selectTool(ViewerTools::CropTool); });
    router->setHandler(C::MagnifyTool, [this] { selectTool(ViewerTools::MagnifierTool); });
    router->setHandler(C::RegionWindowTool, [this] { selectTool(ViewerTools::RegionWindowTool); });
    // The touch pan button pans with the finger too; with the window panel
    // the finger draws nothing, so the light always tells what a drag does.
    router->setHandler(C::TouchPanPanel, [this] {
        selectTool(ViewerTools::PanTool);
        openTouchWindowPanel(WLForm::PanMode, touchPanel->button(QStringLiteral("cmdTouchPan")));
    });
    router->setHandler(C::TouchWindowPanel, [this] {
        selectTool(ViewerTools::NoTool);
        windowPanelChosen_ = true;
        showMouseTool(ViewerTools::NoTool);
        openTouchWindowPanel(WLForm::WindowMode, touchPanel->button(QStringLiteral("cmdTouchWL")));
    });
    router->setHandler(C::ViewerLayout1, [this] { setViewerLayout(1); });
    router->setHandler(C::ViewerLayout2, [this] { setViewerLayout(2); });
    router->setHandler(C::ViewerLayout4, [this] { setViewerLayout(4); });
    router->setHandler(C::ApplyPreset, [this] { viewerTools->applyPreset(bodyparts->selectedBodypart()); });
}

void MainForm::setViewerLayout(int panels)
{
    ctx_.ViewerLayout = panels;
    ViewerGrid::setLayout(*mainViewer, panels == 4 ? 2 : 1, panels == 1 ? 1 : 2);
    if (panels == 1 && mainViewer->imageCount() <= 1) {
        if (mainViewer->imageCount() > 0)
            viewerTools->zoomTo(-1);
        return;
    }
    // The image the user works on stays on screen and current; in two and
    // four panels its neighbours fill the others.
    int index = viewerTools->stripIndexOfCurrentImage();
    if (index < 1)
        index = strip->SelectedThumbnail();
    if (index >= 1 && index < strip->layout().count())
        viewerTools->showStripImages(index);
}

void MainForm::selectTool(int tool)
{
    windowPanelChosen_ = false;
    viewerTools->setMouseTool(tool);
}

void MainForm::showMouseTool(int tool)
{
    struct Shown {
        int tool;
        const char* toolbarKey;
        const char* menuEntry;
        const char* touchButton;
    };
    static constexpr Shown Tools[] = {
        {ViewerTools::PanTool, "pan", "mnuPan", "cmdTouchPan"},
        {ViewerTools::CropTool, "roi", "mnuROI", "cmdTouchCrop"},
        {ViewerTools::MagnifierTool, "magnify", "mnuMag", "cmdTouchMagnify"},
        {ViewerTools::RegionWindowTool, "roiwl", "mnuROIWL", "cmdTouchROIWL"},
    };
    QPushButton* lit = windowPanelChosen_ ? touchPanel->button(QStringLiteral("cmdTouchWL")) : nullptr;
    for (const Shown& t : Tools) {
        const bool active = t.tool == tool;
        if (QPushButton* b = standardPanel->tbImage->button(QString::fromLatin1(t.toolbarKey))) {
            b->setChecked(active);
            // Lit as on the touch panel: a pressed-in look alone is easy to miss.
            QPalette colours = b->palette();
            colours.setColor(QPalette::Button, active ? TouchPanel::HighlightColour
                                                      : standardPanel->palette().color(QPalette::Button));
            b->setPalette(colours);
        }
        if (QAction* a = menus->entry(QString::fromLatin1(t.menuEntry)))
            a->setChecked(active);
        if (active)
            lit = touchPanel->button(QString::fromLatin1(t.touchButton));
    }
    touchPanel->highlightTool(lit);
}

void MainForm::openTouchWindowPanel(int mode, QPushButton* button)
{
    if (!wlForm_)
        wlForm_ = new WLForm(ctx_, *viewerTools, this, mainViewer, imageComment);
    wlForm_->open(mode, button->text());
}

QString MainForm::captionOf(const QString& control) const
{
    QString text;
    if (const auto* button = findChild<QAbstractButton*>(control))
        text = button->text();
    else if (const auto* action = findChild<QAction*>(control))
        text = action->text();
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

}  // namespace station
