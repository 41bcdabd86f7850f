/*
 * Loopback networking helpers for tests. They find a free port, probe whether a port accepts TCP
 * connections, run a peer program that listens on a port, and hold a socket that listens but never
 * answers. PeerProcess passes the port as the program's last argument and counts the peer as ready
 * only once a connect to that port succeeds. Its destructor asks the process to end and kills it
 * if that fails.
 */
#include "support/NetworkPeers.h"

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace station::test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

// Binding to port 0 lets the system choose, and getsockname reads the choice back. The socket is
// closed at once, so the port is free but not reserved. The result is 0 if bind fails.
int freeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        socklen_t length = sizeof(address);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ::close(s);
    return port;
}

// A completed connect is the only sign of readiness; nothing is sent, and the socket is closed
// straight away.
bool acceptsConnections(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(s);
    return connected;
}

PeerProcess::PeerProcess(const QString& program, const QStringList& arguments)
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // A port taken between the look-up and the start is tried again.
    for (int attempt = 0; attempt < 3 && !listening_; ++attempt)
        startOn(program, arguments, freeLoopbackPort());
}

// With a given port there is a single attempt and no retry on another port.
PeerProcess::PeerProcess(const QString& program, const QStringList& arguments, int port)
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    startOn(program, arguments, port);
}

bool PeerProcess::startOn(const QString& program, const QStringList& arguments, int port)
{
    port_ = port;
    process_.start(program, arguments + QStringList{QString::number(port_)});
    if (!process_.waitForStarted(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Polls every 10 ms for up to 10 seconds and stops early if the process exits; a peer that
    // never listens is killed and the call returns false.
    while (timer.elapsed() < 10000 && process_.state() == QProcess::Running) {
        if (acceptsConnections(port_)) {
            listening_ = true;
            return true;
        }
        QThread::msleep(10);
    }
    process_.kill();
    process_.waitForFinished(2000);
    return false;
}

PeerProcess::~PeerProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
}

// Channels are merged when the process is set up, so this returns stdout and stderr together, as
// much as has arrived so far.
QString PeerProcess::output()
{
    return QString::fromLocal8Bit(process_.readAll());
}

// It listens with a backlog of 64 but never calls accept, so connects complete and then nothing is
// ever read or written. port_ is set only when both bind and listen succeed.
SilentListener::SilentListener()
{
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::listen(socket_, 64) == 0) {
        socklen_t length = sizeof(address);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
}

SilentListener::~SilentListener()
{
    if (socket_ >= 0)
        ::close(socket_);
}

}  // namespace station::test
