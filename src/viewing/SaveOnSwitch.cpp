/*
 * Saves the displayed image into a folder, then moves it over the stored file in the image store,
 * and keeps any copy whose move fails. SavedImagePath and StoredImagePath hold the last save until
 * handOver or moveSavedOverStored takes and clears them. Handed-over moves are remembered in
 * handedOver_ and retried by settle. Failed moves land in the kept folder, which settle, save and
 * recover drain.
 */
#include "viewing/SaveOnSwitch.h"

#include "core/StationError.h"
#include "core/StationFolders.h"
#include "core/UidPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station {

namespace {
const QString kSource = QStringLiteral("MainForm SaveCurrentImage");
}

QString SaveOnSwitch::keptFolder() const
{
    return ctx_.folders.exportFolder() + QStringLiteral("/kept");
}

QString SaveOnSwitch::save(ToolkitImage& image, const QString& folder)
{
    // Older moves and kept copies are settled before the new file is written, so that a backlog
    // cannot later overwrite the newer edit's stored file.
    settle();
    const QString path = UidPath::fileIn(folder, image.instanceUid(), QStringLiteral(".dcm"));
    const QString stored = UidPath::fileIn(ctx_.settings.ImageStore, image.instanceUid(), QStringLiteral(".dcm"));
    QDir().mkpath(folder);
    image.writeDicom(path);
    SavedImagePath = path;
    StoredImagePath = stored;
    return path;
}

PendingMove SaveOnSwitch::handOver()
{
    PendingMove pending{SavedImagePath, StoredImagePath};
    SavedImagePath.clear();
    StoredImagePath.clear();
    // Only a move with both paths is remembered; settle retries it only if its source still
    // exists, that is, if the caller did not move it.
    if (!pending.source.isEmpty() && !pending.target.isEmpty())
        handedOver_.push_back(pending);
    return pending;
}

bool SaveOnSwitch::moveSavedOverStored()
{
    const PendingMove pending{SavedImagePath, StoredImagePath};
    SavedImagePath.clear();
    StoredImagePath.clear();
    // Both paths are cleared before the move, so a second call without a new save does nothing and
    // returns false.
    if (pending.source.isEmpty() || pending.target.isEmpty())
        return false;
    return move(pending);
}

bool SaveOnSwitch::move(const PendingMove& pending)
{
    if (!QFile::exists(pending.source))
        return false;
    const QString kept = QDir(keptFolder()).filePath(QFileInfo(pending.source).fileName());
    // On success, a kept copy with the same file name is removed, unless the source was that very
    // kept copy.
    if (StationFolders::moveReplacing(pending.source, pending.target)) {
        // An older copy of the same image that waited is out of date now.
        if (QFileInfo(kept).absoluteFilePath() != QFileInfo(pending.source).absoluteFilePath())
            QFile::remove(kept);
        return true;
    }
    // The error names where the copy really waits: the kept folder, or the original path if moving
    // it there failed.
    const QString where = keep(pending);
    ctx_.logger.logError(StationError::PathFileAccessError,
                         QStringLiteral("The edited image could not replace %1; it is kept as %2 and replaces the "
                                        "stored file at the next switch of images or at exit")
                             .arg(pending.target, where),
                         kSource);
    return false;
}

QString SaveOnSwitch::keep(const PendingMove& pending)
{
    const QFileInfo source(pending.source);
    // A copy already in the kept folder stays where it is.
    if (source.absolutePath() == QFileInfo(keptFolder()).absoluteFilePath())
        return pending.source;
    QDir().mkpath(keptFolder());
    const QString kept = QDir(keptFolder()).filePath(source.fileName());
    // The newest edit wins over a copy that waited before.
    if (StationFolders::moveReplacing(pending.source, kept))
        return kept;
    return pending.source;
}

QStringList SaveOnSwitch::settle()
{
    std::vector<PendingMove> handed;
    // Swapping empties the list first, so each handed-over move is tried once here; one that fails
    // goes to the kept folder through move.
    handed.swap(handedOver_);
    for (const PendingMove& pending : handed) {
        if (QFile::exists(pending.source))
            move(pending);
    }
    QStringList still;
    const QDir kept(keptFolder());
    for (const QString& name : kept.entryList(QDir::Files)) {
        const QString uid = name.endsWith(QStringLiteral(".dcm")) ? name.chopped(4) : QString();
        // A file whose name, minus .dcm, is not a valid UID cannot name a stored file, so it stays
        // and is reported.
        if (!UidPath::isValidUid(uid)) {
            still << kept.filePath(name);
            continue;
        }
        const QString target = UidPath::fileIn(ctx_.settings.ImageStore, uid, QStringLiteral(".dcm"));
        // A stored file that is gone was removed on purpose (clean-up); its
        // edit stays where it is rather than bringing the image back.
        if (QFile::exists(target) && StationFolders::moveReplacing(kept.filePath(name), target))
            continue;
        still << kept.filePath(name);
    }
    return still;
}

bool SaveOnSwitch::recover(const QString& storedPath)
{
    if (QFile::exists(storedPath))
        return true;
    const QString name = QFileInfo(storedPath).fileName();
    // The Export folder is searched before the kept folder; the first copy that moves back ends
    // the search.
    for (const QString& folder : {ctx_.folders.exportFolder(), keptFolder()}) {
        const QString waiting = QDir(folder).filePath(name);
        if (QFile::exists(waiting) && StationFolders::moveReplacing(waiting, storedPath))
            return true;
    }
    return QFile::exists(storedPath);
}

}  // namespace station
