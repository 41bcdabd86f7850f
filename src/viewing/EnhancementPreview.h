#pragma once

#include "core/Logger.h"
#include "core/Settings.h"
#include "core/StationFolders.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <atomic>
#include <thread>

namespace station {

// The three strengths of the enhancement of one image, made in the station's
// own process by the same engine and parameter files as the program "edge",
// on a worker thread so that the window keeps repainting. Each result is the
// derived image the program would write, marked with its caption and body
// part and labelled for the preview panel; apply() hands one to the inbox,
// where the watcher imports it into the current study.
class EnhancementPreview : public QObject {
    Q_OBJECT
public:
    enum class Start { Started, NoImage, RawFileMissing, Busy };

    EnhancementPreview(const Logger& logger, const Settings& settings, const StationFolders& folders,
                       QObject* parent = nullptr);
    ~EnhancementPreview() override;

    // captions: the three enhancement buttons' captions (soft, medium, strong).
    // An image that names a detector RAW file missing from the image store
    // gives RawFileMissing (message 55) and nothing is made.
    Start generate(const ToolkitImage& current, const QString& bodypart, const QStringList& captions);
    bool isRunning() const { return running_; }

    // The result of a strength once resultReady() announced it (an image
    // without pixels before).
    ToolkitImage result(int strength) const;
    // Writes the result, turned and mirrored as shown and with rotation and
    // flip 0, into the inbox under its UID. Returns the file written; throws
    // StationError when there is no result or it cannot be written.
    QString apply(int strength) const;

signals:
    void resultReady(int strength);
    void resultFailed(int strength, const QString& message);
    void progressChanged(int percent);
    void finished();

private:
    void join();

    const Logger& logger_;
    const Settings& settings_;
    const StationFolders& folders_;
    std::array<ToolkitImage, 3> results_;
    std::thread worker_;
    std::atomic<bool> cancelled_{false};
    bool running_ = false;
};

}  // namespace station
