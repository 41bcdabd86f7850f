/*
 * Starts and stops the local peers that the print tests talk to: DCMTK's dcmprscp print server
 * configured in a temporary folder, storescp refusing every association, and a bare socket that
 * accepts connections and never answers. Each peer gets a port found by binding port 0 on
 * loopback. The two process-based peers count as ready only after a TCP probe connects. The
 * destructors stop the processes or close the socket.
 */
#include "FilmPrinter.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace station::test {

namespace {

int listenOnLoopback(int* port)
{
    // The zero-initialised address has port 0, so bind lets the system choose a free port, which
    // getsockname then reads back. On any failure the socket is closed, -1 is returned and *port
    // is left unchanged.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// Releases the socket at once so that a server can bind the port; returns 0 when no socket could
// be made.
int freePort()
{
    int port = 0;
    const int fd = listenOnLoopback(&port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// Waits until something accepts TCP connections on the port, or the server ends.
bool waitUntilListening(const QProcess& server, int port)
{
    QElapsedTimer clock;
    clock.start();
    // Probes every 50 ms plus up to 200 ms per connect attempt, for at most 10 s, and gives up
    // early if the server process has exited.
    while (clock.elapsed() < 10000 && server.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void stop(QProcess& server)
{
    // Asks the process to end, and kills it only if it has not finished within 3 s.
    server.terminate();
    if (!server.waitForFinished(3000)) {
        server.kill();
        server.waitForFinished(3000);
    }
}

}  // namespace

FilmPrinter::FilmPrinter()
{
    port_ = freePort();
    const QString root = dir_.path();
    for (const char* sub : {"database", "spool", "log"})
        QDir().mkpath(root + "/" + sub);
    QFile config(root + "/dcmpstat.cfg");
    config.open(QIODevice::WriteOnly);
    // The %1 placeholders become the temporary folder and %2 becomes the chosen port. The
    // FILMPRINTER section lists the film sizes and magnifications that the print tests send.
    config.write(QString(R"([[GENERAL]]
[APPLICATION]
LogDirectory = %1/log
LogFile = general.log
LogLevel = INFO
[PRINT]
Directory = %1/spool
DetailedLog = true
BinaryLog = false
DeletePrintJobs = false
[DATABASE]
Directory = %1/database
[[COMMUNICATION]]
[FILMPRINTER]
Type = LOCALPRINTER
Aetitle = FILMPRINTER
Description = Film printer of the station's tests
Hostname = localhost
Port = %2
MaxPDU = 32768
ImplicitOnly = false
DisableNewVRs = false
DisplayFormat = 1,1\1,2\2,2
FilmSizeID = 8INX10IN\10INX14IN\14INX17IN
MagnificationType = NONE\CUBIC\LINEAR\REPLICATE\BILINEAR
MediumType = PAPER\CLEAR FILM\BLUE FILM
FilmDestination = MAGAZINE\PROCESSOR
ResolutionID = STANDARD\HIGH
SmoothingType = NONE
BorderDensity = BLACK\WHITE
EmptyImageDensity = BLACK\WHITE
MaxDensity = 320
MinDensity = 20
Supports12Bit = true
SupportsPresentationLUT = false
SupportsImageSize = false
SupportsDecimateCrop = false
SupportsTrim = false
OmitSOPClassUIDFromCreateResponse = false
)")
                     .arg(root)
                     .arg(port_)
                     .toUtf8());
    config.close();

    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.setWorkingDirectory(root);
    // --dump and -v make the server write every message it receives, which log() collects.
    server_.start(QStringLiteral("dcmprscp"), {"-c", root + "/dcmpstat.cfg", "-p", aeTitle(), "--dump", "-v"});
    ready_ = server_.waitForStarted(5000) && waitUntilListening(server_, port_);
}

FilmPrinter::~FilmPrinter() { stop(server_); }

RefusingPrinter::RefusingPrinter()
{
    port_ = freePort();
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start(QStringLiteral("storescp"), {"--refuse", QString::number(port_)});
    ready_ = server_.waitForStarted(5000) && waitUntilListening(server_, port_);
}

RefusingPrinter::~RefusingPrinter() { stop(server_); }

QString FilmPrinter::log()
{
    // readAll drains the process output, so the text is kept in output_ for later calls; the log
    // files are read afresh on each call.
    output_ += QString::fromLocal8Bit(server_.readAll());
    QString all = output_;
    QDirIterator it(dir_.path() + "/log", QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromLocal8Bit(file.readAll());
    }
    return all;
}

QStringList FilmPrinter::storedObjects() const
{
    QStringList files;
    QDirIterator it(dir_.path() + "/database", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Leaves out database files ending in .dat. The list is sorted so that the print test can
        // rely on a fixed order.
        if (!path.endsWith(".dat") && !path.endsWith("index.dat"))
            files << path;
    }
    files.sort();
    return files;
}

// Nothing ever accepts on this listener, so the system completes TCP connections from its backlog
// and then nothing answers.
SilentPrinter::SilentPrinter() { listener_ = listenOnLoopback(&port_); }

// The port is bound and released at once, so nothing listens on it afterwards.
int SilentPrinter::closedPort() { return freePort(); }

SilentPrinter::~SilentPrinter()
{
    if (listener_ >= 0)
        ::close(listener_);
}

}  // namespace station::test
