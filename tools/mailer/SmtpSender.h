#pragma once

#include "MailJob.h"
#include "MailerResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace station::mailer {

// Sends a mail job by SMTP through libcurl: a text part with the message and
// the archive as a base64 attachment. With STARTTLS on, nothing is sent
// unless the server encrypts the connection (certificates are checked
// against the system's authorities).
class SmtpSender {
public:
    struct Account {
        QString server;
        int port = 587;
        QString user;
        QString password;
        QString sender;
        QStringList recipients;
        bool startTls = true;
        // Finite waits: a server that does not answer ends the run.
        int connectTimeoutSeconds = 20;
        int stallTimeoutSeconds = 60;
    };

    // Recipients separated by ";" or ",".
    static QStringList splitRecipients(const QString& text);
    // An address that can stand in a header and in the envelope as it is.
    static bool isUsableAddress(const QString& address);

    static MailerResult send(const Account& account, const MailJob& job);

    // The header value of a subject: plain when it is printable ASCII, else
    // RFC 2047 encoded words of UTF-8 (whole characters, at most 75 columns
    // each, folded). Line breaks never reach the header.
    static QByteArray encodedSubject(const QString& subject);
    // The message text with CR LF line ends.
    static QByteArray messageBody(const QString& message);
    static QByteArray dateHeader(const QDateTime& when);
};

}  // namespace station::mailer
