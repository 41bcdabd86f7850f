/*
 * Deletes stored images' database rows and then their files, guarded by a journal file that lists
 * the UIDs whose files are due for deletion. remove writes the journal before any row goes and
 * rewrites it afterwards with only the entries whose files could not all be deleted.
 * finishInterrupted deletes the files of leftover entries whose rows are gone. An entry carries a
 * UID and, with the raw marker, the detector raw file too.
 */
#include "database/StoredImageRemoval.h"

#include "core/StationError.h"
#include "core/UidPath.h"
#include "database/PatientDatabase.h"
#include "database/StoredImageFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace station {

StoredImageRemoval::StoredImageRemoval(PatientDatabase& database, QString appFolder, QString imageStore)
    : db_(database), appFolder_(std::move(appFolder)), imageStore_(std::move(imageStore))
{
}

StoredImageRemoval::Outcome StoredImageRemoval::remove(const QStringList& instanceUids, Options options)
{
    Outcome outcome;
    // Entries left from earlier runs are carried along, so one journal covers old and new UIDs
    // alike.
    QList<Entry> entries = readJournal();
    QStringList rows;
    for (const QString& uid : instanceUids) {
        const StoredImageFiles files(appFolder_, imageStore_, uid);
        // A protected image is skipped entirely: neither its row nor its files go, and its UID is
        // reported in keptProtected.
        if (options.keepProtected && files.isProtected()) {
            outcome.keptProtected << uid;
            continue;
        }
        rows << uid;
        // A UID that names no file needs no entry: only its row goes.
        if (files.hasValidUid())
            entries << Entry{uid, options.withRawFile};
    }
    if (rows.isEmpty())
        return outcome;
    // The journal must be on disk before the rows are deleted; if writing it throws, no row has
    // gone yet.
    writeJournal(entries);
    db_.deleteImagesDurably(rows);
    outcome.removed = rows;

    const QSet<QString> removedNow(rows.begin(), rows.end());
    QList<Entry> remaining;
    // Old entries are retried too; an old entry whose row exists again is dropped from the journal
    // without its files being touched.
    for (const Entry& entry : entries) {
        if (!removedNow.contains(entry.uid) && db_.countImages(entry.uid) != 0)
            continue;  // an earlier entry whose row came back: its files are its own again
        QStringList left;
        removeFiles(entry, nullptr, &left);
        outcome.filesLeft << left;
        // Only entries with a file that would not go stay in the journal for another try.
        if (!left.isEmpty())
            remaining << entry;
    }
    writeJournal(remaining);
    return outcome;
}

QStringList StoredImageRemoval::finishInterrupted()
{
    const QList<Entry> entries = readJournal();
    if (entries.isEmpty())
        return {};
    QStringList deleted;
    QList<Entry> remaining;
    for (const Entry& entry : entries) {
        // A row that is still there was never removed: its files stay.
        if (db_.countImages(entry.uid) != 0)
            continue;
        QStringList left;
        removeFiles(entry, &deleted, &left);
        if (!left.isEmpty())
            remaining << entry;
    }
    writeJournal(remaining);
    return deleted;
}

void StoredImageRemoval::removeFiles(const Entry& entry, QStringList* deleted, QStringList* left) const
{
    const StoredImageFiles files(appFolder_, imageStore_, entry.uid);
    QStringList paths{files.dicomFile(), files.thumbnail()};
    if (entry.withRawFile)
        paths << files.rawFile();
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        // A dangling link counts as existing, since exists follows the link and would report it
        // missing.
        const bool existed = QFileInfo(path).exists() || QFileInfo(path).isSymLink();
        if (!StoredImageFiles::remove(path))
            *left << path;
        else if (existed && deleted)
            *deleted << path;
    }
}

QList<StoredImageRemoval::Entry> StoredImageRemoval::readJournal() const
{
    QFile file(journalPath());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(StationError::PermissionDenied, QStringLiteral("Permission denied: ") + journalPath());
    QList<Entry> entries;
    // Each line holds a UID and an optional second field "raw"; blank lines and UIDs that fail
    // isValidUid are skipped.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.value(0).isEmpty())
            continue;
        const QString uid = QString::fromLatin1(fields[0]);
        if (UidPath::isValidUid(uid))
            entries << Entry{uid, fields.value(1) == "raw"};
    }
    return entries;
}

void StoredImageRemoval::writeJournal(const QList<Entry>& entries) const
{
    const QString path = journalPath();
    const auto failed = [&](int number) {
        return StationError(number, QStringLiteral("Path/File access error: ") + path);
    };
    if (entries.isEmpty()) {
        // An empty list removes the journal file, so a missing journal means nothing is pending.
        if (QFile::exists(path) && !QFile::remove(path))
            throw failed(StationError::PathFileAccessError);
        return;
    }
    // Written whole and synced under a temporary name, then renamed and the
    // folder synced: the journal is on the disk before any row it names goes.
    QByteArray content;
    for (const Entry& entry : entries)
        content += entry.uid.toLatin1() + (entry.withRawFile ? " raw\n" : "\n");
    const QString partial = path + QStringLiteral(".partial");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw failed(StationError::PathFileAccessError);
    const bool written = file.write(content) == content.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    // A failed write, flush, fsync or rename removes the partial file and throws DiskFull, leaving
    // any older journal untouched.
    if (!written || ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        throw failed(StationError::DiskFull);
    }
    // Syncing the folder makes the rename itself durable; when the folder cannot be opened this
    // step is skipped without an error.
    const int folder = ::open(QFile::encodeName(appFolder_).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

}  // namespace station
