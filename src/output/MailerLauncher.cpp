/*
 * Starts the mail program detached, with the job folder as its only argument and the application
 * folder as its working directory; only a failure to start is detected and logged.
 */
#include "output/MailerLauncher.h"

#include "core/StationError.h"

#include <QProcess>

namespace station {

bool MailerLauncher::start(const QString& jobFolder) const
{
    QProcess mailer;
    mailer.setProgram(programPath());
    mailer.setArguments({jobFolder});
    mailer.setWorkingDirectory(appFolder_);
    if (mailer.startDetached())
        return true;
    logger_.logError(StationError::FileNotFound, QStringLiteral("The mail program could not be started: ") + programPath(),
                     QString::fromLatin1(Source));
    return false;
}

}  // namespace station
