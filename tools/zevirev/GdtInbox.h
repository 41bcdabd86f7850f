#pragma once

#include "AppointmentBook.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

namespace station {
class Logger;
}

namespace station::gdt {

// The folder "gdt/in" the practice system drops its request files into. Each
// tick takes the files that are complete: seen unchanged since an earlier
// tick and no longer open for writing. A request goes into the appointment
// book and its file to "gdt/done"; a file that is no request, or no
// well-formed one, goes to "gdt/failed" with an error-log line. Files stay in
// "in" only while the book cannot be written, to be tried again.
class GdtInbox {
public:
    static constexpr qint64 MaxFileSize = 1 << 20;

    GdtInbox(QString gdtFolder, const Logger& logger);

    QString inFolder() const { return gdt_ + QStringLiteral("/in"); }
    QString doneFolder() const { return gdt_ + QStringLiteral("/done"); }
    QString failedFolder() const { return gdt_ + QStringLiteral("/failed"); }

    // The clock of arrival times and of the day change; tests may pin it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // One poll of the folder. Never throws.
    void tick();

private:
    struct Seen {
        qint64 size;
        QDateTime modified;
    };

    bool settled(const QString& name, qint64 size, const QDateTime& modified);
    void importFile(const QString& name);
    void moveTo(const QString& folder, const QString& name);
    void logOnce(const QString& description);

    QString gdt_;
    const Logger& logger_;
    AppointmentBook book_;
    QHash<QString, Seen> seen_;
    QDate prunedFor_;
    QString lastLogged_;
};

}  // namespace station::gdt
