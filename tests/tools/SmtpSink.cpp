/*
 * Serves one scripted SMTP conversation on a loopback port from a background thread and records
 * it. The constructor binds a free port and starts serve(), which waits for one connection, hands
 * it to converse() and returns. converse() answers each command and stores what it learns in
 * session_ under mutex_. Both loops poll stop_ every 100 ms, so finish() can end a waiting or
 * stalled session and join the thread.
 */
#include "SmtpSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace station::test {

namespace {

int listenOnLoopback(int* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname then reads which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On any failure the port is left untouched and -1 is returned.
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// Reads one line (without CR LF); false when the peer closed or the test ends.
bool readLine(int fd, QByteArray& buffer, QByteArray* line, const std::atomic<bool>& stop)
{
    for (;;) {
        // Lines already buffered are handed out before reading more, because one recv may carry
        // several lines.
        const qsizetype end = buffer.indexOf("\r\n");
        if (end >= 0) {
            *line = buffer.left(end);
            buffer.remove(0, end + 2);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        // stop is checked before each wait, so a finish() is noticed within about 100 ms.
        if (stop)
            return false;
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero means the peer closed, and an error also ends the session.
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
}

// MSG_NOSIGNAL keeps a peer that closed early from raising SIGPIPE in the test process; send
// failures are ignored.
void reply(int fd, const QByteArray& text) { (void)::send(fd, text.constData(), size_t(text.size()), MSG_NOSIGNAL); }

}  // namespace

SmtpSink::SmtpSink(Options options) : options_(std::move(options))
{
    // listener_ is set before the thread starts; if binding failed, serve() returns at once.
    listener_ = listenOnLoopback(&port_);
    thread_ = std::thread([this] { serve(); });
}

SmtpSink::~SmtpSink() { finish(); }

void SmtpSink::finish()
{
    // Repeated calls do nothing more: the thread is joined only once, and listener_ is -1
    // afterwards.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
}

SmtpSink::Session SmtpSink::session()
{
    std::lock_guard lock(mutex_);
    // The copy is taken under the lock, so the test can read while the thread writes.
    return session_;
}

int SmtpSink::closedPort()
{
    int port = 0;
    // Binding a free port and closing it again leaves a port that nothing listens on.
    const int fd = listenOnLoopback(&port);
    ::close(fd);
    return port;
}

void SmtpSink::serve()
{
    while (!stop_ && listener_ >= 0) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        // Only the first connection is served, and serve() returns after it.
        converse(client);
        ::close(client);
        return;
    }
}

void SmtpSink::converse(int client)
{
    QByteArray buffer, line;
    auto record = [&](const QByteArray& command) {
        std::lock_guard lock(mutex_);
        // Every command line is recorded except the DATA content, which the DATA loop reads
        // itself.
        session_.commands << QString::fromUtf8(command);
    };
    auto checkLogin = [&](const QByteArray& encoded) {
        const QByteArray login = QByteArray::fromBase64(encoded);
        {
            std::lock_guard lock(mutex_);
            session_.login = login;
        }
        // The expected response is NUL, user, NUL, password, for example 15 bytes for station and
        // secret.
        const QByteArray expected = '\0' + options_.user.toUtf8() + '\0' + options_.password.toUtf8();
        reply(client, login == expected ? "235 2.7.0 Authentication successful\r\n"
                                        : "535 5.7.8 Authentication credentials invalid\r\n");
    };
    reply(client, "220 sink.local ESMTP\r\n");
    while (readLine(client, buffer, &line, stop_)) {
        record(line);
        // The first four letters, upper-cased, decide most commands.
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO") {
            reply(client, "250-sink.local\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
        } else if (verb == "HELO") {
            reply(client, "250 sink.local\r\n");
        } else if (line.toUpper().startsWith("AUTH PLAIN")) {
            // Text after AUTH PLAIN is the initial response; without one the sink sends an empty
            // 334 challenge and reads the next line.
            QByteArray encoded = line.mid(10).trimmed();
            if (encoded.isEmpty()) {
                reply(client, "334 \r\n");
                if (!readLine(client, buffer, &encoded, stop_))
                    return;
            }
            checkLogin(encoded);
        } else if (line.toUpper().startsWith("MAIL FROM:")) {
            std::lock_guard lock(mutex_);
            // mid(10) and mid(8) skip the "MAIL FROM:" and "RCPT TO:" prefixes, keeping the
            // angle-bracketed address.
            session_.mailFrom = QString::fromUtf8(line.mid(10).trimmed());
            reply(client, "250 2.1.0 Ok\r\n");
        } else if (line.toUpper().startsWith("RCPT TO:")) {
            std::lock_guard lock(mutex_);
            session_.recipients << QString::fromUtf8(line.mid(8).trimmed());
            reply(client, "250 2.1.5 Ok\r\n");
        } else if (verb == "DATA") {
            reply(client, "354 End data with <CR><LF>.<CR><LF>\r\n");
            QByteArray message;
            while (readLine(client, buffer, &line, stop_) && line != ".")
                message += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
            {
                std::lock_guard lock(mutex_);
                session_.message = message;
            }
            reply(client, "250 2.0.0 Ok: queued\r\n");
        } else if (verb == "QUIT") {
            reply(client, "221 2.0.0 Bye\r\n");
            return;
        } else if (verb == "RSET" || verb == "NOOP") {
            reply(client, "250 2.0.0 Ok\r\n");
        } else {
            // Anything else, STARTTLS included, gets 502.
            reply(client, "502 5.5.2 Command not recognized\r\n");
        }
    }
}

}  // namespace station::test
