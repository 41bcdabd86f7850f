#pragma once

#include "core/Logger.h"

#include <QString>

namespace station {

// Starts the mail program installed beside the station ("mailer") with a job
// folder. The station does not wait for it: the program reports its own
// failures in a window of its own.
class MailerLauncher {
public:
    static constexpr const char* Source = "MainForm ExportEmail";

    MailerLauncher(const Logger& logger, QString appFolder) : logger_(logger), appFolder_(std::move(appFolder)) {}

    QString programPath() const { return appFolder_ + QStringLiteral("/mailer"); }
    // False, with a log line, when the program could not be started.
    bool start(const QString& jobFolder) const;

private:
    const Logger& logger_;
    QString appFolder_;
};

}  // namespace station
