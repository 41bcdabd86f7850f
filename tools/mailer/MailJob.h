#pragma once

#include "MailerResult.h"

#include <QString>
#include <optional>

namespace station::mailer {

// A job folder the station prepared: "images.zip" with the pictures, and the
// subject and message as the user typed them in "subject.txt" and
// "message.txt" (UTF-8, each ended by one CR LF).
struct MailJob {
    static constexpr const char* ArchiveName = "images.zip";
    static constexpr const char* SubjectName = "subject.txt";
    static constexpr const char* MessageName = "message.txt";

    QString folder;
    QString archivePath;
    QString subject;
    QString message;

    // The job, or the reason it cannot be mailed in *failure. Links are not
    // followed: the archive must be a file of the folder itself.
    static std::optional<MailJob> read(const QString& folder, MailerResult* failure);
    // A text file's content without its closing CR LF. Text that is not
    // UTF-8 is read as Latin-1, as older writers left it.
    static QString decodeText(const QByteArray& bytes);
};

}  // namespace station::mailer
