#include "output/DicomExport.h"

#include "core/ErrorGuard.h"
#include "core/UidPath.h"

namespace station {

QString DicomExport::defaultFileName(const ToolkitImage& image)
{
    const QString uid = image.instanceUid().trimmed();
    return UidPath::isValidUid(uid) ? uid + QStringLiteral(".dcm") : QStringLiteral("image.dcm");
}

QString DicomExport::targetPath(const QString& chosenName)
{
    if (chosenName.endsWith(QLatin1String(".dcm"), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + QStringLiteral(".dcm");
}

bool DicomExport::write(const ToolkitImage& image, const QString& path) const
{
    ErrorGuard guard(logger_, QString::fromLatin1(Source));
    return guard.step([&] {
        // A copy: the shown image keeps its state, the file gets what is shown.
        ToolkitImage copy = image.clone();
        copy.storeDisplayState();
        // The pixels are held decoded, so a compressed source is written in
        // the native syntax closest to it.
        const QString syntax = image.transferSyntaxUid();
        copy.writeDicom(path, syntax == ToolkitImage::implicitLittleEndian() ? syntax
                                                                             : ToolkitImage::explicitLittleEndian());
    });
}

}  // namespace station
