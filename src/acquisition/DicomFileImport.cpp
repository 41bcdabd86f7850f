#include "acquisition/DicomFileImport.h"

#include "core/ErrorGuard.h"
#include "core/StationFolders.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QFileInfo>

namespace station {

QString DicomFileImport::ImportDicom(const QString& path, const QString& name)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm ImportDicom"));
    QString storedName = name;
    bool stored = false;
    guard.step([&] {
        const QString target = ctx_.settings.ImageStore + name;
        if (!QFileInfo::exists(target)) {
            if (!StationFolders::moveReplacing(path, target))
                throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: ") + name);
        } else {
            // A file of that name is stored already: keep it, store a copy
            // under a new identity. The inbox file stays for the watcher.
            ToolkitImage copy = ToolkitImage::readDicom(path);
            copy.setInstanceUid(NewUID());
            storedName = copy.instanceUid() + QStringLiteral(".dcm");
            copy.writeDicom(ctx_.settings.ImageStore + storedName, ToolkitImage::implicitLittleEndian());
        }
        stored = true;
    });
    if (!stored)
        return {};
    const QString storedPath = ctx_.settings.ImageStore + storedName;

    if (hooks.processEvents)
        hooks.processEvents();
    ctx_.debug(QStringLiteral("Reading DICOM file ") + storedName);
    ToolkitImage image;
    const bool read = guard.step([&] { image = ToolkitImage::readDicom(storedPath); });
    if (read) {
        ctx_.debug(QStringLiteral("OK"));
        ctx_.debug(QStringLiteral("Modality LUT = ") + (image.hasAttribute(0x0028, 0x3000) ? QStringLiteral("True")
                                                                                             : QStringLiteral("False")));
    }

    PendingMove pending;
    guard.step([&] {
        if (hooks.saveCurrentImage)
            pending = hooks.saveCurrentImage();
    });
    guard.step([&] {
        if (hooks.addThumbnail)
            hooks.addThumbnail(storedPath);
    });
    if (read)
        guard.step([&] {
            records_.AddImages2Database(image.instanceUid(), image.attribute(0x0008, 0x0020), image.attribute(0x0008, 0x0030),
                                        image.studyUid(), image.attribute(0x0008, 0x0033));
        });
    guard.step([&] {
        if (!pending.source.isEmpty() && !pending.target.isEmpty())
            StationFolders::moveReplacing(pending.source, pending.target);
    });
    return storedPath;
}

}  // namespace station
