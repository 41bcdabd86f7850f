#include "core/widgets/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace station {

SingleInstance::SingleInstance(const QString& appFolder, QObject* parent) : QObject(parent)
{
    const QByteArray key = QDir(appFolder).canonicalPath().toUtf8();
    name_ = QStringLiteral("corvana-scan-%1-%2")
                .arg(::getuid())
                .arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16)));
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("raise"))
                    emit raiseRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(runtime + QLatin1Char('/') + name_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);  // staleness is judged by the owner's process only
    if (lock_->tryLock(0)) {
        QLocalServer::removeServer(name_);  // a socket left by a crashed run
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        server_.listen(name_);
        return true;
    }

    // Another station owns this folder: hand over and end. A failing hand-over
    // still ends this start.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(100)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(500);
            socket.waitForDisconnected(500);
            break;
        }
        QThread::msleep(100);  // the first one may still be starting its server
    }
    lock_.reset();
    return false;
}

}  // namespace station
