/*
 * Hands a mail job to the desktop's mail client by running xdg-email, found on PATH, with the
 * subject, message, archive attachment and recipients as arguments. handOver builds those
 * arguments through arguments() and turns a missing program, a timeout or a non-zero exit into a
 * MailClientFailed result.
 */
#include "DesktopMailClient.h"

#include <QProcess>
#include <QStandardPaths>

namespace station::mailer {

QStringList DesktopMailClient::arguments(const MailJob& job, const QStringList& recipients)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), job.subject, QStringLiteral("--body"),
                     job.message, QStringLiteral("--attach"), job.archivePath};
    // A recipient that starts like an option is left out rather than read as one.
    for (const QString& recipient : recipients) {
        // For example "-x@host" is dropped, while "x@host" is passed on after the attachment.
        if (!recipient.startsWith(QLatin1Char('-')))
            args << recipient;
    }
    return args;
}

MailerResult DesktopMailClient::handOver(const MailJob& job, const QStringList& recipients)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(Program));
    if (program.isEmpty())
        return MailerResult::failure(MailerResult::MailClientFailed,
                                     QStringLiteral("No mail server is configured and xdg-email was not found"));
    QProcess client;
    // Standard output and error are merged so that readAll() below returns everything xdg-email
    // printed for the failure text.
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(program, arguments(job, recipients));
    // The client itself may stay open; xdg-email returns once it has the mail.
    if (!client.waitForStarted(10000) || !client.waitForFinished(120000)) {
        client.kill();
        client.waitForFinished(1000);
        return MailerResult::failure(MailerResult::MailClientFailed,
                                     QStringLiteral("The desktop's mail client did not take the mail"));
    }
    // A crash counts as a failure just like a non-zero exit code.
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        return MailerResult::failure(
            MailerResult::MailClientFailed,
            QStringLiteral("The desktop's mail client did not take the mail (xdg-email exit code %1): %2")
                .arg(client.exitCode())
                .arg(QString::fromLocal8Bit(client.readAll()).trimmed()));
    return {};
}

}  // namespace station::mailer
