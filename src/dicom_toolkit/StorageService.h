#pragma once

#include "core/Logger.h"
#include "dicom_toolkit/NetworkTimeouts.h"

#include <QObject>
#include <QString>
#include <memory>

namespace station {

// The station's storage service (dcmServer): other nodes store images on the
// receiving port, and each image becomes a file in the inbox, where the
// scan-folder watcher imports it.
//
// It accepts the storage SOP classes the station can show (CR, DX, MG, IO,
// SC, XA, RF, CT, MR, US, NM) in the uncompressed transfer syntaxes and the
// JPEG, JPEG-LS and RLE ones the station decodes, plus verification. Every
// image is written under a temporary name, flushed to the disk and renamed
// to its SOP Instance UID + ".dcm" (a file of that name is replaced); only
// then is success answered. A UID that is not a valid UID, or that differs
// from the one the request announced, is refused with a failure status
// (0xC000, 0xA900) and nothing is written; a file that cannot be written
// (disk full, no permission) is answered with "out of resources" (0xA700)
// and leaves no partial file, so the sender keeps its copy. Refusals and
// failures go to the error log under "dcmServer ImageReceivedAsync".
//
// Associations run on threads of their own, several at once; the service
// keeps running whatever one of them does.
class StorageService : public QObject {
    Q_OBJECT
public:
    StorageService(QString inboxFolder, const Logger& logger, QObject* parent = nullptr);
    ~StorageService() override;

    // Listens on every interface on port; a service listening elsewhere
    // moves there. Throws StationError ListenFailed (31110) when the port
    // cannot be used (in use, not permitted), leaving the service as it was.
    void listen(int port);
    // Stops accepting; associations in progress finish the image they are
    // receiving and end. Waits for them. Nothing happens when not listening.
    void stop();
    bool isListening() const;
    int port() const;

    void setTimeouts(const NetworkTimeouts& timeouts);
    // At most this many associations at once; more are rejected (default 8).
    void setMaxAssociations(int count);
    // A received data set is held in memory whole before it is written: one
    // larger than this ends its association (logged), so that no sender can
    // exhaust the memory. The default lies above the largest pixel data the
    // station reads (1 GiB).
    static constexpr qint64 DefaultMaxImageBytes = (qint64(1) << 30) + (qint64(64) << 20);
    void setMaxImageBytes(qint64 bytes);

    struct Shared;  // what the service's threads share

signals:
    // A received image is complete in the inbox. Emitted on the service's
    // thread; connections across threads are queued.
    void imageReceived(const QString& path, const QString& instanceUid, const QString& callingAeTitle);

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace station
