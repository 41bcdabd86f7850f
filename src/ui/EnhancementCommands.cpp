/*
 * Runs the main window's enhancement commands on the viewer's current image. Each command first
 * checks that the viewer has an image and that the tools have one to act on. It then calls
 * UpdateDicomImages so that the image carries the current data before it is handed to
 * ImageEnhancement, to the modal preview, or to the modeless presets form. The enhancement object
 * reports progress, completion and failure through signals, which the constructor routes to the
 * status label.
 */
#include "ui/EnhancementCommands.h"

#include "core/StationIdentity.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "ui/BodypartSelection.h"
#include "viewing/DicomImageUpdate.h"
#include "viewing/widgets/ImgProcPreview.h"
#include "viewing/widgets/PresetsForm.h"
#include "viewing/widgets/ViewerTools.h"

namespace station {

// The window is the QObject parent, so this object is deleted with the window. The enhancement
// member is built from the logger, settings and folders it receives.
EnhancementCommands::EnhancementCommands(const Logger& logger, Settings& settings, SettingsStore& store,
                                         const StationFolders& folders, LanguageTexts& texts,
                                         const MessageCache& messages, const StationIdentity& identity,
                                         DicomViewer& viewer, ViewerTools& tools, DicomImageUpdate& imageUpdate,
                                         BodypartSelection& bodyparts, QLabel* statusPanel, QWidget* window)
    : QObject(window), logger_(logger), settings_(settings), store_(store), folders_(folders), texts_(texts),
      messages_(messages), title_(identity.ApplicationTitle), viewer_(viewer), tools_(tools),
      imageUpdate_(imageUpdate), bodyparts_(bodyparts), statusPanel_(statusPanel), window_(window),
      enhancement_(logger, settings, folders)
{
    // Progress text is the running caption, for example "MEDIUM ... 40 %". Completion clears the
    // panel and a failure shows its message.
    connect(&enhancement_, &ImageEnhancement::progressChanged, this,
            [this](int percent) { showStatus(QStringLiteral("%1 ... %2 %").arg(runningCaption_).arg(percent)); });
    connect(&enhancement_, &ImageEnhancement::finished, this, [this] { showStatus(QString()); });
    connect(&enhancement_, &ImageEnhancement::failed, this, [this](const QString& message) { showStatus(message); });
}

// The label is held by a QPointer, so once it is deleted the status text is simply dropped.
void EnhancementCommands::showStatus(const QString& text)
{
    if (statusPanel_)
        statusPanel_->setText(text);
}

void EnhancementCommands::enhance(int strength, const QStringList& captions)
{
    if (viewer_.imageCount() < 1 || !tools_.hasImageToActOn())
        return;
    // The copy carries the patient, the edited tags and what the user sees.
    imageUpdate_.UpdateDicomImages();
    // QStringList::value returns an empty string for an index outside the list. With captions
    // {"Soft","Medium","Strong"} and strength 1, the status caption is "MEDIUM".
    runningCaption_ = captions.value(strength).toUpper();
    // The status line shows the running caption only when enhance() reports that the job started.
    if (enhancement_.enhance(tools_.CurrentImage(), strength, captions.value(strength), bodyparts_.selectedBodypart()))
        showStatus(runningCaption_ + QStringLiteral(" ..."));
}

void EnhancementCommands::openPreview(const QStringList& captions)
{
    if (viewer_.imageCount() < 1 || !tools_.hasImageToActOn())
        return;
    imageUpdate_.UpdateDicomImages();
    // The preview lives on the stack; exec() blocks until it closes, and the dialog is destroyed
    // on return.
    ImgProcPreview preview(logger_, store_, settings_, folders_, &texts_, messages_, title_, tools_.CurrentImage(),
                           bodyparts_.selectedBodypart(), captions, window_);
    preview.exec();
}

void EnhancementCommands::openPresets(int rememberedTool)
{
    // presets_ becomes null once the form is deleted, so a second call while it is open only
    // brings the same form to the front.
    if (presets_) {
        presets_->raise();
        presets_->activateWindow();
        return;
    }
    presets_ = new PresetsForm(logger_, store_, settings_, &texts_, messages_, title_, folders_.appFolder(),
                               bodyparts_.parts(), rememberedTool, window_);
    // While the form is open it can switch the viewer's mouse tool and add or remove body parts in
    // the shared selection.
    connect(presets_, &PresetsForm::mouseToolChanged, &tools_, &ViewerTools::setMouseTool);
    connect(presets_, &PresetsForm::bodypartAdded, &bodyparts_, &BodypartSelection::add);
    connect(presets_, &PresetsForm::bodypartRemoved, &bodyparts_, &BodypartSelection::removeAt);
    presets_->show();
}

}  // namespace station
