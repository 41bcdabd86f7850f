/*
 * Maps each routed control of the main window, by its object name, to a command and to a guard
 * that must hold before that command runs, and maps each guard to the message shown when it fails.
 * Both tables are constant arrays with static storage. Callers can walk them through routes() and
 * guardMessages(), look up one control with find(), or look up a guard's message with
 * failureMessage(). find() builds its name index once, on its first call, from the same Routes
 * array, so the table has to be edited here only.
 */
#include "ui/CommandTable.h"

#include <QHash>

namespace station {

namespace {
using C = MainCommand;
using G = CommandGuard;

// Each entry is {object name, command, guard}. Several controls may lead to the same command, with
// different guards: "tbGeneral_worklist", "cmdTouchWkl" and "mnuWorklist" all lead to Worklist
// under WorklistNode. Names are matched exactly and case-sensitively, so toolbar entries must be
// spelled as toolbar name, underscore and key, and array entries as name, underscore and index. If
// a name appeared twice, find() would return the later entry.
constexpr CommandRoute Routes[] = {
    // Toolbars of the standard panel.
    {"tbGeneral_notfall", C::Emergency, G::None},
    {"tbGeneral_worklist", C::Worklist, G::WorklistNode},
    {"tbGeneral_exit", C::Exit, G::None},
    {"tbXRay_xray", C::Acquire, G::None},
    {"tbXRay_calibrate", C::NoOperation, G::None},
    {"tbXRay_send", C::Send, G::SendFromViewer},
    {"tbLayout_disp1", C::ViewerLayout1, G::None},
    {"tbLayout_disp2", C::ViewerLayout2, G::None},
    {"tbLayout_disp4", C::ViewerLayout4, G::None},
    {"tbImage_left", C::RotateLeft, G::CurrentImage},
    {"tbImage_right", C::RotateRight, G::CurrentImage},
    {"tbImage_zoomin", C::ZoomIn, G::CurrentImage},
    {"tbImage_fliph", C::FlipHorizontal, G::CurrentImage},
    {"tbImage_flipv", C::FlipVertical, G::CurrentImage},
    {"tbImage_zoomout", C::ZoomOut, G::CurrentImage},
    {"tbImage_pan", C::PanTool, G::CurrentImage},
    {"tbImage_roi", C::CropTool, G::CurrentImage},
    {"tbImage_magnify", C::MagnifyTool, G::CurrentImage},
    {"tbImage_roiwl", C::RegionWindowTool, G::CurrentImage},
    {"tbImage_invert", C::Invert, G::CurrentImage},
    {"tbImage_reset", C::ResetView, G::CurrentImage},
    {"tbImage_print", C::Print, G::CurrentImage},
    // Buttons of the standard panel.
    {"cmdApply", C::ApplyPreset, G::ViewerImage},
    {"cmdEditSettings", C::EditPresets, G::None},
    {"cmdImgEnhancement_0", C::EnhanceSoft, G::None},
    {"cmdImgEnhancement_1", C::EnhanceMedium, G::None},
    {"cmdImgEnhancement_2", C::EnhanceStrong, G::None},
    {"cmdFilterPreview", C::ProcessingPreview, G::ViewerImage},
    // Touch panel.
    {"cmdTouchEmergency", C::Emergency, G::None},
    {"cmdTouchExit", C::Exit, G::None},
    {"cmdTouchCalibrate", C::NoOperation, G::None},
    {"cmdTouchXRay", C::Acquire, G::None},
    {"cmdTouchWkl", C::Worklist, G::WorklistNode},
    {"cmdTouchNewPat", C::NewPatient, G::None},
    {"cmdTouchRCCW", C::RotateLeft, G::CurrentImage},
    {"cmdTouchRCW", C::RotateRight, G::CurrentImage},
    {"cmdTouchZoomIn", C::ZoomIn, G::CurrentImage},
    {"cmdTouchZoomOut", C::ZoomOut, G::CurrentImage},
    {"cmdTouchFlipHori", C::FlipHorizontal, G::CurrentImage},
    {"cmdTouchFlipVert", C::FlipVertical, G::CurrentImage},
    {"cmdTouchCrop", C::CropTool, G::None},
    {"cmdTouchROIWL", C::RegionWindowTool, G::None},
    {"cmdTouchMagnify", C::MagnifyTool, G::None},
    {"cmdTouchPan", C::TouchPanPanel, G::None},
    {"cmdTouchWL", C::TouchWindowPanel, G::None},
    {"cmdTouchSend", C::Send, G::SendFromViewer},
    {"cmdTouchReset", C::ResetView, G::CurrentImage},
    {"cmdTouchFilterSoft", C::EnhanceSoft, G::None},
    {"cmdTouchFilterMedium", C::EnhanceMedium, G::None},
    {"cmdTouchFilterStrong", C::EnhanceStrong, G::None},
    {"cmdTouchFilterOK", C::ApplyPreset, G::ViewerImage},
    {"cmdTouchEditSettings", C::EditPresets, G::None},
    {"cmdTouchPreviewUp", C::StripUp, G::None},
    {"cmdTouchPreviewDown", C::StripDown, G::None},
    {"cmdSendIMGs", C::Send, G::SendFromStrip},
    // Patient data tab.
    {"cmdNewPatient", C::NewPatient, G::None},
    {"cmdNewStudy", C::NewStudy, G::None},
    {"cmdEditPatient", C::EditPatient, G::None},
    {"ListView1", C::EditPatient, G::None},  // double-click
    {"cmdImport", C::ImportPicture, G::None},
    // File menu.
    {"mnuFileNew", C::NewStudy, G::None},
    {"mnuFileEmergency", C::Emergency, G::None},
    {"mnuFileOpen", C::OpenImageFiles, G::None},
    {"mnuPic", C::ImportPicture, G::None},
    {"mnuFileImportDicom", C::ImportDicom, G::None},
    {"mnuFileExportDicom", C::ExportDicom, G::None},
    {"mnuFileExportEmail", C::ExportEmail, G::None},
    {"mnuFileSourceOption_0", C::SourceScanner, G::None},
    {"mnuFileSourceOption_1", C::SourcePanel, G::None},
    {"mnuFileSourceOption_2", C::SourceTwain, G::None},
    {"mnuPrint", C::Print, G::ViewerImage},
    {"mnuXRay", C::Acquire, G::None},
    {"mnuFileSend", C::Send, G::SendFromStrip},
    {"mnuExit", C::Exit, G::None},
    // Image menu.
    {"mnuImageMarkerL", C::NoOperation, G::None},
    {"mnuImageMarkerR", C::SideMarkerRight, G::None},
    {"mnuImageFilterWeak", C::EnhanceSoft, G::None},
    {"mnuImageFilterMedium", C::EnhanceMedium, G::None},
    {"mnuImageFilterStrong", C::EnhanceStrong, G::None},
    {"mnuHoriz", C::FlipHorizontal, G::CurrentImage},
    {"mnuVert", C::FlipVertical, G::CurrentImage},
    {"mnuLeft", C::RotateLeft, G::CurrentImage},
    {"mnuRight", C::RotateRight, G::CurrentImage},
    {"mnuFit", C::FitOnScreen, G::CurrentImage},
    {"mnuZoom50", C::ScaleCopy50, G::None},
    {"mnuZoom100", C::ScaleCopy100, G::None},
    {"mnuZoom150", C::ScaleCopy150, G::None},
    {"mnuZoom200", C::ScaleCopy200, G::None},
    {"mnuZoomCustom", C::ScaleCopyCustom, G::None},
    {"mnuImageZoomIn", C::ZoomIn, G::CurrentImage},
    {"mnuImageZoomOut", C::ZoomOut, G::CurrentImage},
    {"mnuImageReset", C::ResetView, G::CurrentImage},
    {"mnuInvert", C::Invert, G::CurrentImage},
    {"mnuPan", C::PanTool, G::None},
    {"mnuMag", C::MagnifyTool, G::None},
    {"mnuROI", C::CropTool, G::None},
    {"mnuROIWL", C::RegionWindowTool, G::None},
    {"mnuImageRemove", C::RemoveSelected, G::None},
    // View menu.
    {"mnuViewCleanUp", C::CleanUp, G::None},
    {"mnuViewRcvStatus", C::StoreStatus, G::None},
    {"mnuViewEditBodypart", C::EditPresets, G::None},
    {"mnuOptions", C::Options, G::None},
    {"mnuViewVarian", C::NoOperation, G::None},
    {"mnuViewLayout1", C::ViewerLayout1, G::None},
    {"mnuViewLayout2", C::ViewerLayout2, G::None},
    {"mnuViewLayout4", C::ViewerLayout4, G::None},
    {"mnuWorklist", C::Worklist, G::WorklistNode},
    {"mnuProcessingPreview", C::ProcessingPreview, G::ViewerImage},
    // Detector and information menus.
    {"mnuCalibration", C::NoOperation, G::None},
    {"mnuGainCalibration", C::GainCalibration, G::None},
    {"mnuSelectFrameRate", C::NoOperation, G::None},
    {"mnuInfoAbout", C::About, G::None},
    {"mnuHelp", C::Help, G::None},
    // Pop-up menus of the strip and the database list.
    {"PreviewPopupCheck", C::CheckAll, G::None},
    {"PreviewPopupCheckOriginals", C::CheckOriginals, G::None},
    {"PreviewPopupUncheck", C::UncheckAll, G::None},
    {"PreviewPopupDelete", C::RemoveSelected, G::None},
    {"PreviewPopupDeleteChecked", C::RemoveChecked, G::None},
    {"PopDBSet", C::SetPatientFromBrowser, G::None},
    {"PopDBImages", C::OpenImageList, G::None},
};

// One entry per CommandGuard value; the number is the message to show when the guard fails, and 0
// means the command is dropped silently. Both send guards share one message.
constexpr GuardMessage Messages[] = {
    {G::None, 0},
    {G::CurrentImage, 0},
    {G::ViewerImage, 0},
    {G::WorklistNode, 6},
    {G::SendFromViewer, 5},
    {G::SendFromStrip, 5},
};
}  // namespace

// The span covers the whole array, so callers see every route in declaration order.
std::span<const CommandRoute> CommandTable::routes() { return Routes; }

std::span<const GuardMessage> CommandTable::guardMessages() { return Messages; }

// Returns a pointer into Routes, which lives for the whole run, so callers may keep it; an unknown
// name yields nullptr.
const CommandRoute* CommandTable::find(const QString& control)
{
    // A function-local static is initialized once, on the first call, and that initialization is
    // thread-safe, so later calls only do the hash lookup.
    static const QHash<QString, const CommandRoute*> byControl = [] {
        QHash<QString, const CommandRoute*> index;
        // The keys are the Latin-1 decoded control names, and the values point at the array
        // elements themselves, not at copies.
        for (const CommandRoute& route : Routes)
            index.insert(QString::fromLatin1(route.control), &route);
        return index;
    }();
    // value() with a default returns nullptr for any name that is missing, including an empty
    // name.
    return byControl.value(control, nullptr);
}

// The guard's message number, found by a linear scan over the six entries.
int CommandTable::failureMessage(CommandGuard guard)
{
    for (const GuardMessage& m : Messages) {
        if (m.guard == guard)
            return m.message;
    }
    // Reached only for a guard that has no entry in Messages, which is then treated like a guard
    // with no message.
    return 0;
}

}  // namespace station
