#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

namespace station::test {

// A small SMTP server on 127.0.0.1 for one session, on a thread of its own
// (the test waits for a mail program in another process meanwhile). It
// offers AUTH PLAIN, never STARTTLS, and keeps what it was told.
class SmtpSink {
public:
    struct Options {
        QString user = QStringLiteral("station");
        QString password = QStringLiteral("secret");
    };

    SmtpSink() : SmtpSink(Options{}) {}
    explicit SmtpSink(Options options);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    int port() const { return port_; }
    // Ends the session (or the wait for one) and returns once the thread is done.
    void finish();

    struct Session {
        QStringList commands;      // every command line as received
        QByteArray login;          // the decoded AUTH PLAIN response
        QString mailFrom;
        QStringList recipients;
        QByteArray message;        // the DATA, dot-unstuffed, with CR LF line ends
    };
    Session session();

    // A port on 127.0.0.1 that nothing listens on.
    static int closedPort();

private:
    void serve();
    void converse(int client);

    Options options_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    Session session_;
    std::thread thread_;
};

}  // namespace station::test
