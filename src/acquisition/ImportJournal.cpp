/*
 * Keeps a two-line journal file in the application folder that names the inbox file and the image
 * file of the import under way, and at start-up settles what an interrupted import left. begin
 * writes the journal before the image is stored and end deletes it. recover reads the journal back
 * through pending and asks the patient database whether the image has its row. It then removes
 * either the inbox picture or the unregistered image files, and deletes the journal.
 */
#include "acquisition/ImportJournal.h"

#include "core/AtomicFile.h"
#include "core/FolderListing.h"
#include "core/StationError.h"
#include "core/StationFolders.h"
#include "core/UidPath.h"
#include "database/ImageRecords.h"
#include "database/PatientDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station {

namespace {
const QString kSource = QStringLiteral("MainForm Form_Load");
}

ImportJournal::ImportJournal(const QString& appFolder) : path_(appFolder + QStringLiteral("/import.journal")) {}

void ImportJournal::begin(const QString& inboxName, const QString& storedPath) const
{
    AtomicFile::writeWhole(path_, (inboxName + QLatin1Char('\n') + storedPath + QLatin1Char('\n')).toUtf8());
}

void ImportJournal::end() const
{
    // A missing journal is not an error; the folder is synced only when a file was really removed.
    if (QFile::remove(path_))
        AtomicFile::syncFolder(QFileInfo(path_).absolutePath());
}

std::optional<ImportJournal::Entry> ImportJournal::pending() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 64 KiB; a journal "a.jpg\n/store/X.dcm\n" splits into three parts, the last
    // one empty, and only the first two are used.
    const QStringList lines = QString::fromUtf8(file.read(65536)).split(QLatin1Char('\n'));
    // Fewer than two lines, or an empty one among them, counts as no journal.
    if (lines.size() < 2 || lines[0].isEmpty() || lines[1].isEmpty())
        return std::nullopt;
    return Entry{lines[0], lines[1]};
}

void ImportJournal::recover(PatientDatabase& database, const StationFolders& folders, const Logger& logger) const
{
    const std::optional<Entry> entry = pending();
    if (!entry) {
        end();  // nothing readable: an interrupted first write
        return;
    }
    // The UID is taken from the stored file name; only one that passes the check below is put into
    // file patterns and paths, so a damaged journal cannot point the removals at other files.
    const QString uid = ImageRecords::uidOfImageFile(entry->storedPath);
    const QString store = QFileInfo(entry->storedPath).absolutePath();
    if (UidPath::isValidUid(uid)) {
        // Half-written copies of the image file or its thumbnail are never anybody's.
        const QStringList partials = QDir(store).entryList(
            {uid + QStringLiteral(".dcm.*.partial"), uid + QStringLiteral(".jpg.*.partial")},
            QDir::Files | QDir::System | QDir::Hidden);
        for (const QString& partial : partials)
            QFile::remove(QDir(store).filePath(partial));
    }
    int rows = 0;
    if (UidPath::isValidUid(uid)) {
        // The database is opened only for this count and closed again before any file is touched.
        database.OpenPatientDatabase();
        // A database that cannot tell counts as no row: the file goes, the picture waits in failed.
        rows = database.QueryPatientDatabase([&](PatientDatabase& d) { return d.countImages(uid); }).value_or(0);
        database.ClosePatientDatabase();
    }
    if (rows > 0) {
        // Both the inbox name and its ".done" form are looked for; each one found and removed is
        // logged.
        for (const QString& name : {entry->inboxName, entry->inboxName + QStringLiteral(".done")}) {
            const FolderListing::Entry left = FolderListing::entry(folders.scanFolder(), name);
            if (!left.name.isEmpty() && FolderListing::remove(folders.scanFolder(), left))
                logger.logError(StationError::Explanatory,
                                QStringLiteral("Imported before the station stopped, removed from the scan folder: ") + name,
                                kSource);
        }
    } else if (UidPath::isValidUid(uid)) {
        for (const QString& extension : {QStringLiteral(".dcm"), QStringLiteral(".jpg")}) {
            const QString file = UidPath::fileIn(store, uid, extension);
            if (QFile::remove(file))
                logger.logError(StationError::Explanatory,
                                QStringLiteral("Import interrupted before its image was registered, removed: ")
                                    + QFileInfo(file).fileName(),
                                kSource);
        }
    }
    // The journal is deleted whichever branch was taken.
    end();
}

}  // namespace station
