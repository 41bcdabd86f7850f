#pragma once

#include "MailJob.h"
#include "MailerResult.h"

#include <QStringList>

namespace station::mailer {

// Without a configured server the mail goes to the desktop's mail client
// through xdg-email: a new mail with the subject, the message and the
// archive attached, for the user to check and send.
class DesktopMailClient {
public:
    static constexpr const char* Program = "xdg-email";

    static QStringList arguments(const MailJob& job, const QStringList& recipients);
    // Waits for xdg-email, which returns once the client has the mail.
    static MailerResult handOver(const MailJob& job, const QStringList& recipients);
};

}  // namespace station::mailer
