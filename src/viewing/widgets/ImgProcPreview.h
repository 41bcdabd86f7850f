#pragma once

#include "core/Logger.h"
#include "core/MessageCache.h"
#include "core/SettingsStore.h"
#include "core/StationFolders.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "viewing/EnhancementPreview.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace station {

class LanguageTexts;

// The processing preview: the shown image at the three enhancement strengths
// side by side, made by the station's own engine in the background once the
// window is up, each with its Apply button, which sends that result through
// the inbox into the current study (the button then reads "OK"). An image
// whose detector RAW file is missing gets message 55 and no preview. The
// window remembers its place under "ImageProcessingForm".
class ImgProcPreview : public QDialog {
    Q_OBJECT
public:
    // captions: the enhancement buttons' captions (soft, medium, strong);
    // bodypart: the entry of whichever body-part list the user works with.
    ImgProcPreview(const Logger& logger, const SettingsStore& store, const Settings& settings,
                   const StationFolders& folders, LanguageTexts* texts, const MessageCache& messages,
                   const QString& applicationTitle, const ToolkitImage& current, const QString& bodypart,
                   const QStringList& captions, QWidget* owner = nullptr);
    ~ImgProcPreview() override;

    DicomViewer* resultViewers[3] = {};
    QPushButton* applyButtons[3] = {};
    QLabel* statusLabel = nullptr;
    QProgressBar* progressBar = nullptr;

    // Shows a warning box with the application title; tests replace it.
    std::function<void(const QString& text)> showWarning;

    const EnhancementPreview& preview() const { return preview_; }

    // Closed by its box, Escape or its owner: the place is kept either way.
    void done(int result) override;

signals:
    // One result was handed to the inbox (its file there).
    void applied(const QString& inboxFile);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadCaptionsAndPlacement(LanguageTexts* texts);
    void generate();
    void showResult(int strength);
    void apply(int strength);

    const Logger& logger_;
    const SettingsStore& store_;
    const MessageCache& messages_;
    QString applicationTitle_;
    ToolkitImage current_;
    QString bodypart_;
    QStringList captions_;
    EnhancementPreview preview_;
    QTimer generationTimer_;
};

}  // namespace station
