/*
 * Carries out one mail export. send makes a fresh job folder, writes one JPEG per readable image
 * into it, packs the JPEGs into the archive and deletes the loose pictures; only when the archive
 * holds pictures does it write the subject and message texts. Failures inside each stage are
 * caught by ErrorGuard, logged under that stage's source and reduced to skipped pictures, an
 * outcome code or a false flag, so send returns a Result instead of throwing. The clock is
 * replaceable so that folder names can be fixed.
 */
#include "output/MailExportJob.h"

#include "core/ErrorGuard.h"
#include "core/StationError.h"
#include "core/UidPath.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "output/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace station {

namespace {
// Log sources of the picture, archive and whole-send stages.
const QString JpegSource = QStringLiteral("ExportForm ExportJPEG");
const QString ZipSource = QStringLiteral("ExportForm CreateZIP");
const QString SendSource = QStringLiteral("ExportForm cmdSend_Click");
}  // namespace

MailExportJob::MailExportJob(const Logger& logger, QString exportFolder, QObject* parent)
    : QObject(parent), logger_(logger), exportFolder_(std::move(exportFolder)),
      clock_([] { return QDateTime::currentDateTime(); })
{
}

QString MailExportJob::createJobFolder() const
{
    // Second resolution: jobs in the same second share this stamp, and the numbered loop below
    // keeps them apart.
    const QString stamp = clock_().toString(QStringLiteral("yyyyMMddHHmmss"));
    QDir root(exportFolder_);
    // Creates the export folder and its parents when missing; on failure it throws, which send's
    // guard logs.
    if (!root.mkpath(QStringLiteral(".")))
        throw StationError(StationError::PathNotFound, QStringLiteral("Path not found: ") + exportFolder_);
    // mkdir fails on an existing folder, so each job owns the folder it makes.
    for (int n = 1; n < 1000; ++n) {
        // The first job takes the bare stamp S, later ones S-2, S-3 and so on; after S-999 the
        // loop gives up and throws.
        const QString name = n == 1 ? stamp : stamp + QLatin1Char('-') + QString::number(n);
        if (root.mkdir(name))
            return root.filePath(name);
    }
    throw StationError(StationError::PathFileAccessError,
                       QStringLiteral("Path/File access error: no job folder for ") + stamp);
}

QStringList MailExportJob::ExportJPEG(const QString& folder, const QStringList& imagePaths, int jpegQuality)
{
    QStringList written;
    ErrorGuard guard(logger_, JpegSource);
    const int total = int(imagePaths.size());
    emit progressChanged(0, total);
    for (int i = 0; i < total; ++i) {
        guard.step([&] {
            ToolkitImageList list;
            list.read(imagePaths[i]);
            // One picture per file, taken from list item 1.
            ToolkitImage image = list.item(1);
            // The picture as the strip shows it: stored edge enhancement, rotation and flip.
            image.restoreDisplayState();
            // mkpath runs before each picture and also succeeds when the folder already exists.
            QDir().mkpath(folder);
            // Named by instance UID, so two images with the same UID map to one path: the later
            // write replaces the earlier picture and the path is listed once.
            const QString picture = UidPath::fileIn(folder, image.instanceUid(), QStringLiteral(".jpg"));
            image.writeJpeg(picture, jpegQuality);
            if (!written.contains(picture))
                written << picture;
        });
        // Emitted after every image, whether or not its step failed, so the progress reaches
        // total.
        emit progressChanged(i + 1, total);
    }
    return written;
}

MailExportJob::ZipOutcome MailExportJob::CreateZIP(const QString& folder, const QStringList& pictures)
{
    // Cleared on each call, so zipError reflects only this call.
    zipError_.clear();
    ErrorGuard guard(logger_, ZipSource);
    // Any exception, including the PermissionDenied below, yields Unexpected.
    return guard.orDefault(ZipOutcome::Unexpected, [&] {
        const QString archive = folder + QLatin1Char('/') + QLatin1String(ArchiveName);
        // An older archive is removed first; one that exists but cannot be removed throws.
        if (QFile::exists(archive) && !QFile::remove(archive))
            throw StationError(StationError::PermissionDenied, QStringLiteral("Permission denied: ") + archive);
        const ZipArchive::Result packed = ZipArchive::pack(archive, pictures);
        if (!packed.ok()) {
            zipError_ = packed.error;
            logger_.logError(StationError::Explanatory, packed.error, ZipSource);
            return ZipOutcome::Failed;
        }
        // Pack can succeed with no pictures, e.g. when every image was unreadable; that counts as
        // NothingPacked.
        return packed.packed > 0 ? ZipOutcome::Packed : ZipOutcome::NothingPacked;
    });
}

void MailExportJob::writeText(const QString& path, const QString& text)
{
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves an older text intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: ") + path);
    file.write((text + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit())
        throw StationError(StationError::DeviceIoError, QStringLiteral("Device I/O error: ") + path);
}

MailExportJob::Result MailExportJob::send(const QStringList& imagePaths, int jpegQuality, const QString& subject,
                                          const QString& message)
{
    Result result;
    ErrorGuard guard(logger_, SendSource);
    // Without a job folder nothing else runs; the Result keeps its defaults: an empty folder and
    // NothingPacked.
    if (!guard.step([&] { result.folder = createJobFolder(); }))
        return result;
    const QStringList pictures = ExportJPEG(result.folder, imagePaths, jpegQuality);
    result.zip = CreateZIP(result.folder, pictures);
    // The pictures are deleted whatever the zip outcome. A removal counts as failed only if the
    // file still exists afterwards.
    for (const QString& picture : pictures)
        guard.step([&] {
            if (!QFile::remove(picture) && QFile::exists(picture))
                throw StationError(StationError::PermissionDenied, QStringLiteral("Permission denied: ") + picture);
        });
    // Without an archive there is nothing to mail: a mail without its
    // pictures must not look like a sent export.
    if (result.zip != ZipOutcome::Packed)
        return result;
    // True only when both texts were committed; if the subject fails, the message is not written.
    result.mailReady = guard.step([&] {
        writeText(result.folder + QLatin1Char('/') + QLatin1String(SubjectName), subject);
        writeText(result.folder + QLatin1Char('/') + QLatin1String(MessageName), message);
    });
    return result;
}

}  // namespace station
