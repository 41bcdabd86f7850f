/*
 * Polls the inbox folder once per tick: it makes sure the in, done and failed folders exist,
 * prunes the appointment book once per calendar day, then walks the files in name order. A file is
 * imported only when its size and modification time match the previous tick's and the write probe
 * no longer reports it open. seen_ carries those observations between ticks and is rebuilt each
 * tick from the files that remain. importFile parses, stores and moves a file; logOnce keeps a
 * lasting fault to one log line.
 */
#include "GdtInbox.h"

#include "ExamRequest.h"
#include "GdtRecord.h"
#include "core/ErrorGuard.h"
#include "core/FileWriteProbe.h"
#include "core/Logger.h"
#include "core/StationError.h"
#include "core/StationFolders.h"
#include "core/UidPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station::gdt {

namespace {
// File names reach the log through UidPath::printable: control characters
// as \xNN, so that a hostile name cannot break a log line.
const QString Source = QStringLiteral("zevirev ImportGdtFile");

// Names a writer uses while it is still at work.
bool isInProgress(const QString& name)
{
    // These names are skipped before settled() and get no seen_ entry, so a file renamed out of
    // them starts its settling afresh.
    return name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(".partial"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive);
}
}  // namespace

GdtInbox::GdtInbox(QString gdtFolder, const Logger& logger)
    : gdt_(std::move(gdtFolder)), logger_(logger), book_(gdt_ + QStringLiteral("/worklist.dat"))
{
}

bool GdtInbox::settled(const QString& name, qint64 size, const QDateTime& modified)
{
    // A first sighting, or any change in size or time, records the new values and answers false.
    // So a file needs two ticks with identical values: 512 bytes at tick 1, then 512 bytes with
    // the same time at tick 2, gives true at tick 2.
    auto it = seen_.find(name);
    if (it == seen_.end() || it->size != size || it->modified != modified) {
        seen_.insert(name, Seen{size, modified});
        return false;
    }
    return true;
}

void GdtInbox::logOnce(const QString& description)
{
    // A lasting fault (the book locked or gone) would otherwise fill the log every second.
    if (description == lastLogged_)
        return;
    lastLogged_ = description;
    logger_.logError(StationError::Explanatory, description, Source);
}

void GdtInbox::tick()
{
    ErrorGuard guard(logger_, Source);
    guard.step([&] {
        for (const QString& folder : {inFolder(), doneFolder(), failedFolder()})
            if (!QDir().mkpath(folder))
                throw StationError(StationError::PathNotFound, QStringLiteral("Path not found: ") + folder);
    });

    const QDate today = clock().date();
    // prunedFor_ is set only after removeBefore succeeds, so a failed prune is tried again on the
    // next tick.
    if (prunedFor_ != today) {
        try {
            book_.removeBefore(today);
            prunedFor_ = today;
        } catch (const StationError& e) {
            logOnce(QStringLiteral("Past appointments not removed: ") + e.description());
        }
    }

    const QDir in(inFolder());
    const QFileInfoList entries = in.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QHash<QString, Seen> stillThere;
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        if (isInProgress(name))
            continue;
        // QDir::System in the listing makes such entries visible. They go to failed at once,
        // without settling.
        if (info.isSymLink() || !info.isFile()) {
            guard.step([&] {
                logger_.logError(StationError::Explanatory,
                                 QStringLiteral("GDT file failed: ") + UidPath::printable(name) + QStringLiteral(": not a regular file"), Source);
                moveTo(failedFolder(), name);
            });
            continue;
        }
        if (!settled(name, info.size(), info.lastModified())) {
            // The entry is kept so that the next tick compares against these values.
            stillThere.insert(name, seen_.value(name));
            continue;
        }
        if (FileWriteProbe::check(info.filePath()) == FileWriteProbe::State::OpenForWriting) {
            stillThere.insert(name, seen_.value(name));
            continue;
        }
        guard.step([&] { importFile(name); });
        // The file remains only when the book refused it or a move failed. Its kept entry is
        // unchanged, so settled() is true at the next tick and the import is retried without a
        // second wait.
        if (QFileInfo::exists(in.filePath(name)))
            stillThere.insert(name, seen_.value(name));
    }
    // Names no longer in the folder drop out here, so a later file with the same name settles from
    // scratch.
    seen_ = stillThere;
}

void GdtInbox::importFile(const QString& name)
{
    const QString path = QDir(inFolder()).filePath(name);
    ExamRequest request;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw StationError(StationError::PathFileAccessError, QStringLiteral("cannot be read: ") + file.errorString());
        // The size check comes before reading. The read is still capped at MaxFileSize + 1 bytes
        // in case the file grew after the check.
        if (file.size() > MaxFileSize)
            throw StationError(StationError::TypeMismatch, QStringLiteral("larger than a request can be"));
        request = ExamRequest::fromRecord(GdtRecord::parse(file.read(MaxFileSize + 1)), clock());
    } catch (const StationError& e) {
        logger_.logError(StationError::Explanatory, QStringLiteral("GDT file failed: ") + UidPath::printable(name) + QStringLiteral(": ") + e.description(),
                         Source);
        moveTo(failedFolder(), name);
        return;
    }
    try {
        book_.add(request);
    } catch (const StationError& e) {
        // Not the file's fault: it stays and is tried again.
        logOnce(QStringLiteral("GDT file waits, appointment not stored: ") + UidPath::printable(name) + QStringLiteral(": ") + e.description());
        return;
    }
    // A stored request clears the repeat filter, so the next book fault is logged even if its text
    // matches the last one.
    lastLogged_.clear();
    moveTo(doneFolder(), name);
}

void GdtInbox::moveTo(const QString& folder, const QString& name)
{
    const QString source = QDir(inFolder()).filePath(name);
    const QString target = StationFolders::freeName(folder, name);
    // A failed rename throws out of importFile into the guard step in tick, and the file stays in
    // the inbox.
    if (!QFile::rename(source, target))
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: ") + name);
}

}  // namespace station::gdt
