/*
 * Wraps a StorageService that is built on first use and keeps its own listening_ flag, which
 * listeningPort(), the start and stop calls and listeningChanged all go by. Every start path runs
 * through listenOn(), which applies the timeouts from the settings again before each listen, so
 * changed timeouts take effect on the next start or port move.
 */
#include "output/StorageServiceControl.h"

#include "dicom_toolkit/NetworkTimeouts.h"
#include "dicom_toolkit/StorageService.h"

namespace station {

StorageServiceControl::StorageServiceControl(const Settings& settings, const Logger& logger, QString inboxFolder,
                                             QObject* parent)
    : QObject(parent), settings_(settings), logger_(logger), inbox_(std::move(inboxFolder))
{
}

StorageServiceControl::~StorageServiceControl()
{
    // Runs before service_ is destroyed, so the service is stopped while the object still exists.
    stopListening();
}

StorageService& StorageServiceControl::service()
{
    if (!service_) {
        service_ = std::make_unique<StorageService>(inbox_, logger_);
        // The queued connection delivers imageReceived on this object's thread whatever thread the
        // service emits from; the two further arguments are dropped.
        connect(service_.get(), &StorageService::imageReceived, this,
                [this](const QString& path, const QString&, const QString&) { emit imageReceived(path); },
                Qt::QueuedConnection);
    }
    return *service_;
}

int StorageServiceControl::listeningPort() const
{
    return listening_ && service_ ? service_->port() : 0;
}

void StorageServiceControl::listenOn(int port)
{
    StorageService& s = service();
    s.setTimeouts(NetworkTimeouts::fromSettings(settings_));
    s.listen(port);
    // Moving an already listening service to another port emits nothing, because listening_ is
    // already true; if listen() throws, the flag is not changed.
    if (!listening_) {
        listening_ = true;
        emit listeningChanged(true);
    }
}

void StorageServiceControl::startAtLoad()
{
    if (settings_.AutoListen == 1 && settings_.ReceivingPort > 0)
        listenOn(settings_.ReceivingPort);
}

void StorageServiceControl::applyOptions(int oldPort)
{
    const int port = settings_.ReceivingPort;
    if (listening_) {
        // A moved port is followed whatever "AutoListen" says now; turning it
        // off only keeps the next start from listening.
        if (port != oldPort && port > 0)
            listenOn(port);
        return;
    }
    // Not listening: a newly enabled "AutoListen" starts the service just as at start-up.
    if (settings_.AutoListen == 1 && port > 0)
        listenOn(port);
}

void StorageServiceControl::startListening()
{
    if (!listening_ && settings_.ReceivingPort >= 1)
        listenOn(settings_.ReceivingPort);
}

void StorageServiceControl::stopListening()
{
    if (!listening_)
        return;
    if (service_)
        service_->stop();
    listening_ = false;
    emit listeningChanged(false);
}

}  // namespace station
