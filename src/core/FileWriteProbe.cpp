#include "core/FileWriteProbe.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace station {

namespace {

void leaseBroken(int) {}

// A writer that opens the file while the lease is held makes the kernel send
// SIGIO, whose default action ends the process without a word. The station
// gives the lease back at once anyway, so the signal only needs to be
// harmless. A handler rather than SIG_IGN: programs the station starts get
// the default back, as they expect.
void catchLeaseBreaks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGIO, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            return;  // somebody in the process handles it already
        struct sigaction action {};
        action.sa_handler = leaseBroken;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGIO, &action, nullptr);
    });
}

}  // namespace

FileWriteProbe::State FileWriteProbe::check(const QString& path)
{
    catchLeaseBreaks();
    // A read lease is refused with EAGAIN exactly while some process holds
    // the file open for writing; it is given back at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return State::Unknown;
    State state = State::Free;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
        state = errno == EAGAIN ? State::OpenForWriting : State::Unknown;
    ::close(fd);
    return state;
}

}  // namespace station
