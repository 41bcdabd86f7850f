#pragma once

#include "core/Logger.h"
#include "core/Settings.h"

#include <QObject>
#include <QString>
#include <memory>

namespace station {

class StorageService;

// When the storage service (dcmServer) listens: at start-up when "AutoListen"
// is 1 and "ReceivingPort" above 0, again after the options dialog (moved to
// a changed port, or started when newly enabled), by hand in the store
// status dialog, and stopped at exit. The service object is made when first
// needed and lives until the control ends. Received images land in the inbox
// folder; the watcher imports them.
class StorageServiceControl : public QObject {
    Q_OBJECT
public:
    StorageServiceControl(const Settings& settings, const Logger& logger, QString inboxFolder,
                          QObject* parent = nullptr);
    ~StorageServiceControl() override;

    bool isListening() const { return listening_; }
    // The port listened on, 0 when not listening.
    int listeningPort() const;

    // Start-up step: listens when configured. Throws StationError (31110) for
    // the caller's guard when the port cannot be used.
    void startAtLoad();
    // After the options dialog closed; oldPort is "ReceivingPort" as it was
    // before. Turning "AutoListen" off never stops a running service. Throws
    // StationError like startAtLoad().
    void applyOptions(int oldPort);
    // By hand: listens on "ReceivingPort" when not listening and the port is
    // at least 1; otherwise nothing happens. Throws StationError.
    void startListening();
    // By hand and at exit: stops when listening. Never throws.
    void stopListening();

signals:
    void listeningChanged(bool listening);
    // A received image is complete in the inbox (delivered on this object's thread).
    void imageReceived(const QString& path);

private:
    StorageService& service();
    void listenOn(int port);

    const Settings& settings_;
    const Logger& logger_;
    QString inbox_;
    std::unique_ptr<StorageService> service_;
    bool listening_ = false;
};

}  // namespace station
