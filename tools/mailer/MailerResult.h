#pragma once

#include <QString>

namespace station::mailer {

// How a run of the mail program ended: its exit code and, after a failure,
// the reason as the user and stderr read it.
struct MailerResult {
    enum Code : int {
        Sent = 0,             // sent by SMTP, or handed to the desktop's mail client
        Usage = 1,            // no job folder given
        JobIncomplete = 2,    // the folder lacks the archive or a text
        NotConfigured = 3,    // a server without sender or recipient
        NotSent = 4,          // no connection, no encryption, or the server refused the mail
        LoginRefused = 5,     // the server refused the user name or password
        MailClientFailed = 6, // the desktop's mail client could not take the mail
    };

    Code code = Sent;
    QString detail;

    bool ok() const { return code == Sent; }
    static MailerResult failure(Code code, QString detail) { return {code, std::move(detail)}; }
};

}  // namespace station::mailer
