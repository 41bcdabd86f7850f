#include "acquisition/DicomFileImport.h"

#include "acquisition/DicomDatabaseImport.h"
#include "acquisition/ImportJournal.h"
#include "core/AtomicFile.h"
#include "core/ErrorGuard.h"
#include "core/StationFolders.h"
#include "core/UidPath.h"
#include "database/ReceivedImageOwner.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QFile>
#include <QFileInfo>

namespace station {

namespace {
const QString kSource = QStringLiteral("MainForm ImportDicom");
}

bool DicomFileImport::ImportDicom(const QString& path, const QString& name)
{
    ErrorGuard guard(ctx_.logger, kSource);
    // Read before anything is stored: a damaged or foreign file never enters
    // the store. Its pixels were decoded once already, by the decode check.
    ToolkitImage image;
    if (!guard.step([&] { image = ToolkitImage::readDicomAttributes(path); }))
        return false;
    const QString uid = image.instanceUid();
    if (!UidPath::isValidUid(uid)) {
        ctx_.logger.logError(StationError::InvalidCall,
                             QStringLiteral("Invalid SOP Instance UID \"%1\" in %2").arg(UidPath::printable(uid), name),
                             kSource);
        return false;
    }

    // One image, one path: stored under its UID, where the save-back, the
    // thumbnail, the browser, the clean-up and the send look for it. The file
    // and its row are on disk before anything else happens (see ImportJournal).
    const ImportJournal journal(ctx_.AppFolder);
    QString storedPath;
    const bool stored = guard.step([&] {
        const QString target = UidPath::fileIn(ctx_.settings.ImageStore, uid, QStringLiteral(".dcm"));
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
            storedPath = target;
            journal.begin(name, storedPath);
            AtomicFile::copyFile(path, storedPath);
            return;
        }
        // That UID is stored already: the stored file stays, a copy joins it
        // under a new identity.
        image = ToolkitImage::readDicom(path, ctx_.settings.MaxPixels);
        image.setInstanceUid(NewUID());
        storedPath = UidPath::fileIn(ctx_.settings.ImageStore, image.instanceUid(), QStringLiteral(".dcm"));
        journal.begin(name, storedPath);
        image.writeDicom(storedPath, ToolkitImage::implicitLittleEndian());
        image.removeAttribute(tag::PixelData);
    });
    // Another patient's image (the storage service takes what any node
    // sends) is shown, but its row names its own patient, so that the
    // browser, the clean-up and the next send find it there.
    const auto registerRow = [&] {
        if (ReceivedImageOwner::belongsToCurrentPatient(image.patientId(),
                                                        currentPatient_.value(PatientPanel::PatientID)))
            return records_.registerImage(image.instanceUid(), image.attribute(tag::StudyDate),
                                               image.attribute(tag::StudyTime), image.studyUid(),
                                               image.attribute(tag::ContentTime));
        PatientRecord owner = DicomDatabaseImport::patientOf(image);
        return patients_.addPatientToDatabase(owner)
               && records_.RegisterImageData(owner, image.instanceUid(), image.attribute(tag::StudyDate),
                                             image.attribute(tag::StudyTime), image.studyUid(),
                                             image.attribute(tag::ContentTime));
    };
    const bool registered = stored && registerRow();
    if (!registered) {
        if (!storedPath.isEmpty())
            QFile::remove(storedPath);
        journal.end();
        return false;
    }

    if (hooks.processEvents)
        hooks.processEvents();
    ctx_.debug(QStringLiteral("Reading DICOM file ") + QFileInfo(storedPath).fileName());
    ctx_.debug(QStringLiteral("OK"));
    ctx_.debug(QStringLiteral("Modality LUT = ")
               + (image.hasAttribute(tag::ModalityLUTSequence) ? QStringLiteral("True") : QStringLiteral("False")));

    PendingMove pending;
    guard.step([&] {
        if (hooks.saveCurrentImage)
            pending = hooks.saveCurrentImage();
    });
    guard.step([&] {
        if (hooks.addThumbnail)
            hooks.addThumbnail(storedPath);
    });
    guard.step([&] {
        if (!pending.source.isEmpty() && !pending.target.isEmpty())
            StationFolders::moveReplacing(pending.source, pending.target);
    });
    return true;
}

}  // namespace station
