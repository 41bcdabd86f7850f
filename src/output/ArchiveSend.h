#pragma once

#include "core/Logger.h"
#include "core/MessageCache.h"
#include "core/Settings.h"
#include "database/PatientDatabase.h"
#include "dicom_toolkit/NetworkTimeouts.h"
#include "dicom_toolkit/StorageOutcome.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "output/ArchiveNodes.h"
#include "output/TransferDialogs.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace station {

// Sending images to the archive nodes: the ticked strip images as a batch
// with a progress window, or the image on screen alone. Each image goes to
// node 1, 2 and 3 in this order, on one association per image and node; the
// associations run on a worker thread while the windows repaint. An image is
// marked archived (database and strip) only when node 1 stored it: a broken,
// refused or timed-out association or a failure status never marks it.
//
// The window connects the signals: busy (hourglass, Send disabled),
// statusText (status-bar panel 1), batchStarted/imageDone/batchFinished
// (TransferForm), thumbnailArchived (clear that send box) and imageArchived
// (green frame and marker when the viewer's first image has that UID).
class ArchiveSend : public QObject {
    Q_OBJECT
public:
    // A ticked strip entry: its index and its file in the image store.
    struct TickedImage {
        int thumbnailIndex = 0;
        QString filePath;
    };
    struct TransferResult {
        bool proceed = true;    // false after the user cancelled the batch
        bool archived = false;  // node 1 stored the image
    };

    // refreshAttributes writes the current patient and study, the edited tags
    // and the view state into an image before it leaves (UpdateDicomImages).
    ArchiveSend(const Settings& settings, const Logger& logger, const MessageCache& messages,
                PatientDatabase& database, TransferDialogs& dialogs,
                std::function<void(ToolkitImage&)> refreshAttributes);

    // The send command: the ticked images, or the shown one when none is ticked.
    void SendImage(const QList<TickedImage>& ticked, const ToolkitImage* shownImage);
    // One image to every configured node; the messages of a batch or a single send.
    TransferResult StartTransfer(const ToolkitImage* image, bool batch);

    bool isBusy() const { return busy_; }

signals:
    void busyChanged(bool busy);
    void statusText(const QString& text);
    void batchStarted(int imageCount);
    void imageDone();
    void batchFinished();
    void thumbnailArchived(int thumbnailIndex);
    void imageArchived(const QString& instanceUid);

private:
    void sendBatch(const QList<TickedImage>& ticked);
    void sendShown(const ToolkitImage* shownImage);
    // The image as it leaves: attributes refreshed, orientation in the pixels.
    ToolkitImage prepared(ToolkitImage image);
    StorageOutcome sendToNode(const ToolkitImage& image, const ArchiveNode& node);
    void markArchived(const QString& instanceUid);
    void debug(const QString& line) const;

    const Settings& settings_;
    const Logger& logger_;
    const MessageCache& messages_;
    PatientDatabase& database_;
    TransferDialogs& dialogs_;
    std::function<void(ToolkitImage&)> refreshAttributes_;
    bool busy_ = false;
};

}  // namespace station
