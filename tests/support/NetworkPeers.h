#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace station::test {

// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
int freeLoopbackPort();

// A DICOM peer from DCMTK's command line tools (storescp, wlmscpfs,
// dcmqrscp, dcmprscp...) started on a free loopback port; stopped with the
// object. The arguments are given without the port, which comes last.
class PeerProcess {
public:
    PeerProcess(const QString& program, const QStringList& arguments);
    // On a port chosen by the test (a node that comes back where it was).
    PeerProcess(const QString& program, const QStringList& arguments, int port);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    int port() const { return port_; }
    // False when the program could not be started or did not listen within 10 s.
    bool isListening() const { return listening_; }
    QString output();

private:
    bool startOn(const QString& program, const QStringList& arguments, int port);

    QProcess process_;
    int port_ = 0;
    bool listening_ = false;
};

// A port that accepts TCP connections (the kernel completes them into the
// backlog) and never says a word: a node that hangs.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// Whether something accepts TCP connections on 127.0.0.1:port.
bool acceptsConnections(int port);

}  // namespace station::test
