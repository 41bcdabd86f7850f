#include "core/FileWriteProbe.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace station {

FileWriteProbe::State FileWriteProbe::check(const QString& path)
{
    // A read lease is refused with EAGAIN exactly while some process holds
    // the file open for writing; it is given back at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
