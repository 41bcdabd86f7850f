/*
 * Reads a job folder into a MailJob: the folder must exist, and the archive, subject and message
 * must be regular files directly in it, not links. The subject and message texts are decoded
 * through decodeText. Any missing piece stops the read with a JobIncomplete failure naming it.
 */
#include "MailJob.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace station::mailer {

namespace {

bool isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    // isFile() follows links, so the link test is needed separately to turn a link to a file away.
    return info.exists() && info.isFile() && !info.isSymLink();
}

}  // namespace

QString MailJob::decodeText(const QByteArray& bytes)
{
    QByteArray body = bytes;
    // Only one closing CR LF is removed: "Hi\r\n\r\n" becomes "Hi\r\n".
    if (body.endsWith("\r\n"))
        body.chop(2);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    // A single invalid UTF-8 sequence makes the whole text Latin-1, not just the bad bytes.
    return utf8.hasError() ? QString::fromLatin1(body) : text;
}

std::optional<MailJob> MailJob::read(const QString& folder, MailerResult* failure)
{
    MailJob job;
    job.folder = QFileInfo(folder).absoluteFilePath();
    if (folder.isEmpty() || !QFileInfo(job.folder).isDir()) {
        *failure = MailerResult::failure(MailerResult::JobIncomplete, QStringLiteral("The job folder does not exist: ") + folder);
        return std::nullopt;
    }
    job.archivePath = job.folder + QLatin1Char('/') + QLatin1String(ArchiveName);
    if (!isPlainFile(job.archivePath)) {
        *failure = MailerResult::failure(MailerResult::JobIncomplete,
                                         QStringLiteral("The job folder holds no image archive: ") + job.archivePath);
        return std::nullopt;
    }
    // Each pair names a file and the field its text is stored in, so both texts go through the
    // same checks.
    for (const auto& [name, text] : {std::pair{SubjectName, &job.subject}, std::pair{MessageName, &job.message}}) {
        const QString path = job.folder + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        if (!isPlainFile(path) || !file.open(QIODevice::ReadOnly)) {
            *failure = MailerResult::failure(MailerResult::JobIncomplete, QStringLiteral("The job folder lacks ") + path);
            return std::nullopt;
        }
        *text = decodeText(file.readAll());
    }
    return job;
}

}  // namespace station::mailer
