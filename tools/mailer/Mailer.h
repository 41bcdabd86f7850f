#pragma once

#include "MailerResult.h"
#include "SmtpSender.h"
#include "core/Logger.h"
#include "core/Settings.h"

#include <QString>

namespace station::mailer {

// The mail program's run: the job folder by SMTP with the station's [Mail]
// settings, or to the desktop's mail client when no server is set. A failure
// gets one line in the station's error log; credentials never do.
class Mailer {
public:
    static constexpr const char* Source = "Mailer SendMail";

    Mailer(const Logger& logger, const Settings& settings) : logger_(logger), settings_(settings) {}

    static SmtpSender::Account accountFrom(const Settings& settings);
    MailerResult run(const QString& jobFolder) const;

private:
    const Logger& logger_;
    const Settings& settings_;
};

}  // namespace station::mailer
