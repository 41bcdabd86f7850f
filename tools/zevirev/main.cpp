// zevirev: the local worklist import. The station starts it hidden from its
// folder "gdt" when "Worklist"/"ImportLocalGDT" is 1 and ends it from the
// options dialog. It polls "gdt/in" every second for the examination
// requests of the practice system and keeps "gdt/worklist.dat" up to date,
// until SIGTERM (or SIGINT, SIGHUP) ends it between two polls.
#include "GdtInbox.h"
#include "core/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

bool installSignalHandlers()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        if (::sigaction(sig, &action, nullptr) != 0)
            return false;
    return true;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString gdtFolder = QCoreApplication::applicationDirPath();
    const QString appFolder = QDir(gdtFolder + QStringLiteral("/..")).absolutePath();
    const station::Logger logger(appFolder);

    // One import per folder: a second one would read the same files.
    QLockFile lock(gdtFolder + QStringLiteral("/zevirev.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0;

    if (!installSignalHandlers()) {
        logger.logError(-1, QStringLiteral("Signal handlers could not be installed"), QStringLiteral("zevirev Main"));
        return 1;
    }
    QSocketNotifier stop(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    station::gdt::GdtInbox inbox(gdtFolder, logger);
    QTimer poll;
    poll.setInterval(1000);
    QObject::connect(&poll, &QTimer::timeout, &app, [&inbox] { inbox.tick(); });
    poll.start();
    inbox.tick();
    return app.exec();
}
