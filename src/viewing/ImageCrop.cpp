/*
 * CutROI builds a new single-frame secondary image from the stored pixels under a panel rectangle.
 * It copies the source's attributes, drops the display shutters and frame count, sizes the crop
 * and copies the pixel block, then carries over the shown rotation, flip, edge and window settings
 * and marks the result derived with fresh UIDs. Each step runs under the ErrorGuard, so a failing
 * attribute is logged and the rest goes on; only an empty rectangle or a failed pixel copy gives
 * no image. deliverToInbox writes such an image to a temporary path and commits it under its UID
 * name.
 */
#include "viewing/ImageCrop.h"

#include "core/ErrorGuard.h"
#include "core/InboxDelivery.h"
#include "core/UidPath.h"
#include "dicom_toolkit/NewUID.h"
#include "viewing/RegionRectangle.h"
#include "viewing/WindowLevel.h"

#include <QFileInfo>

namespace station {

const QList<quint16>& ImageCrop::shutterElements()
{
    static const QList<quint16> elements = {0x1600, 0x1602, 0x1604, 0x1606, 0x1608, 0x1610, 0x1612, 0x1620};
    return elements;
}

std::optional<ToolkitImage> ImageCrop::CutROI(const ToolkitImage& source, const QRectF& rectangle,
                                              const Settings& settings, const Logger& logger)
{
    ErrorGuard guard(logger, QStringLiteral("CutROI"));
    QRect pixels;
    guard.step([&] { pixels = RegionRectangle::storedPixels(source, rectangle); });
    // If storedPixels threw inside the guard, pixels stays a default QRect, which is empty, so
    // that case also ends here.
    if (pixels.isEmpty())
        return std::nullopt;

    const ToolkitDisplay& shown = source.display();
    ToolkitImage crop;
    guard.step([&] { crop.copyAttributesFrom(source); });
    for (quint16 element : shutterElements())
        guard.step([&] { crop.removeAttribute(0x0018, element); });
    guard.step([&] {
        crop.removeAttribute(0x0028, 0x0008);  // one frame, whatever the source had
        // Rows and Columns take the rectangle's size before the pixel block is copied into the
        // crop.
        crop.setAttribute(0x0028, 0x0010, pixels.height());
        crop.setAttribute(0x0028, 0x0011, pixels.width());
    });
    const bool copied = guard.step(
        [&] { crop.copyRectangle(source, pixels.left(), pixels.top(), pixels.width(), pixels.height()); });
    if (!copied)
        return std::nullopt;

    guard.step([&] {
        // The & 3 keeps both values within 0..3, so a stored rotation of 5 becomes 1; the private
        // attributes written here are the ones MakeOrientationPermanent reads back.
        crop.setAttribute(0x0019, 0x0022, shown.rotation & 3);
        crop.setAttribute(0x0019, 0x0023, shown.flip & 3);
        ToolkitDisplay& d = crop.display();
        d.rotation = shown.rotation & 3;
        d.flip = shown.flip & 3;
        d.edgeStrength = shown.edgeStrength;
        d.edgeLength = shown.edgeLength;
        d.windowWidth = shown.windowWidth;
        d.windowLevel = shown.windowLevel;
    });
    guard.step([&] {
        // A study or series UID copied from the source is kept, so the crop joins the source's
        // study; a new one is made only when none came along.
        if (crop.studyUid().isEmpty())
            crop.setStudyUid(NewUID());
    });
    guard.step([&] {
        if (crop.seriesUid().isEmpty())
            crop.setSeriesUid(NewUID());
    });
    guard.step([&] { crop.setAttribute(0x0008, 0x0008, QStringLiteral("SECONDARY\\DERIVED")); });
    guard.step([&] {
        if (!settings.SopClassUid.isEmpty())
            crop.setAttribute(0x0008, 0x0016, settings.SopClassUid);
    });
    guard.step([&] {
        if (!settings.ImageModality.isEmpty())
            crop.setAttribute(0x0008, 0x0060, settings.ImageModality);
    });
    guard.step([&] { WindowLevel::storeWindowAttributes(crop); });
    // Always a fresh instance UID, so the crop never shares one with its source.
    guard.step([&] { crop.setInstanceUid(NewUID()); });
    return crop;
}

QString ImageCrop::deliverToInbox(ToolkitImage& image, const QString& scanFolder)
{
    const InboxDelivery inbox(scanFolder);
    // The file name is derived from the instance UID, so an image without one gets it here.
    if (image.instanceUid().isEmpty())
        image.setInstanceUid(NewUID());
    // Only the file name of the UID path is kept; the inbox builds the temporary and final paths
    // from it.
    const QString name = QFileInfo(UidPath::fileIn(scanFolder, image.instanceUid(), QStringLiteral(".dcm"))).fileName();
    const QString temporary = inbox.temporaryPath(name);
    image.writeDicom(temporary);
    return inbox.commit(temporary, name);
}

}  // namespace station
