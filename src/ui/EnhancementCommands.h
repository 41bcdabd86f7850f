#pragma once

#include "viewing/ImageEnhancement.h"
#include "viewing/widgets/PresetsForm.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace station {

class BodypartSelection;
class DicomImageUpdate;
class DicomViewer;
class LanguageTexts;
class MessageCache;
class SettingsStore;
class ViewerTools;
struct StationIdentity;

// The enhancement commands of the main window: Soft, Medium and Strong hand
// the image on screen, with the current patient data, to the station's
// enhancement program, whose result comes back through the inbox as a new
// image of the study; the processing preview shows the three strengths side
// by side; the presets dialog edits the body parts' presets while the viewer
// lends it the region tool. Progress and failures show in status-bar panel 1.
class EnhancementCommands : public QObject {
    Q_OBJECT
public:
    EnhancementCommands(const Logger& logger, Settings& settings, SettingsStore& store, const StationFolders& folders,
                        LanguageTexts& texts, const MessageCache& messages, const StationIdentity& identity,
                        DicomViewer& viewer, ViewerTools& tools, DicomImageUpdate& imageUpdate,
                        BodypartSelection& bodyparts, QLabel* statusPanel, QWidget* window);

    // strength 0 soft, 1 medium, 2 strong; captions: the three buttons' captions.
    void enhance(int strength, const QStringList& captions);
    void openPreview(const QStringList& captions);
    // Modeless, one at a time; rememberedTool is handed back when it closes.
    void openPresets(int rememberedTool);

    ImageEnhancement& enhancement() { return enhancement_; }
    PresetsForm* presetsForm() const { return presets_; }

private:
    void showStatus(const QString& text);

    const Logger& logger_;
    Settings& settings_;
    SettingsStore& store_;
    const StationFolders& folders_;
    LanguageTexts& texts_;
    const MessageCache& messages_;
    QString title_;
    DicomViewer& viewer_;
    ViewerTools& tools_;
    DicomImageUpdate& imageUpdate_;
    BodypartSelection& bodyparts_;
    QPointer<QLabel> statusPanel_;
    QPointer<QWidget> window_;
    ImageEnhancement enhancement_;
    QString runningCaption_;
    QPointer<PresetsForm> presets_;
};

}  // namespace station
