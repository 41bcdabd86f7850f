/*
 * Turns the station's mail settings into an SMTP account and runs one job: the job folder is read
 * first, then sent by SMTP or, with no server set, handed to the desktop client. Any failure,
 * including an unreadable job, is logged once with its code and detail.
 */
#include "Mailer.h"

#include "DesktopMailClient.h"
#include "MailJob.h"

namespace station::mailer {

SmtpSender::Account Mailer::accountFrom(const Settings& settings)
{
    SmtpSender::Account account;
    account.server = settings.MailSmtpServer.trimmed();
    account.port = settings.MailSmtpPort.trimmed().toInt();
    // A port that is empty, not a number or out of range falls back to the usual default: 587 with
    // STARTTLS, else 25.
    if (account.port <= 0 || account.port > 65535)
        account.port = settings.MailStartTLS ? 587 : 25;
    account.user = settings.MailSmtpUser;
    account.password = settings.MailSmtpPassword;
    account.sender = settings.MailSender.trimmed();
    account.recipients = SmtpSender::splitRecipients(settings.MailRecipient);
    account.startTls = settings.MailStartTLS;
    return account;
}

MailerResult Mailer::run(const QString& jobFolder) const
{
    MailerResult result;
    // When the read fails, result already holds its failure and neither sender runs.
    if (const auto job = MailJob::read(jobFolder, &result)) {
        const SmtpSender::Account account = accountFrom(settings_);
        result = account.server.isEmpty() ? DesktopMailClient::handOver(*job, account.recipients)
                                          : SmtpSender::send(account, *job);
    }
    if (!result.ok())
        logger_.logError(int(result.code), result.detail, QString::fromLatin1(Source));
    return result;
}

}  // namespace station::mailer
