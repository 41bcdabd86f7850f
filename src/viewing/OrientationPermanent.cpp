/*
 * Reads rotation and flip from (0019,0022) and (0019,0023) into the display state and, when either
 * is set, bakes them into a clone's pixels, keeping the instance UID and zeroing both attributes
 * so they are not applied twice.
 */
#include "viewing/OrientationPermanent.h"

#include "core/ErrorGuard.h"

namespace station {

ToolkitImage OrientationPermanent::MakeOrientationPermanent(ToolkitImage image, const Logger& logger)
{
    ErrorGuard guard(logger, QStringLiteral("MainForm MakeOrientationPermanent"));
    // If any step throws, the image is returned as it was passed in.
    return guard.orDefault(image, [&] {
        const int rotation = image.hasAttribute(0x0019, 0x0022) ? image.attributeInt(0x0019, 0x0022) & 3 : 0;
        const int flip = image.hasAttribute(0x0019, 0x0023) ? image.attributeInt(0x0019, 0x0023) & 3 : 0;
        ToolkitDisplay& d = image.display();
        d.rotation = rotation;
        d.flip = flip;
        // Without a turn or mirror the image goes back with only its display values set.
        if (rotation == 0 && flip == 0)
            return image;
        ToolkitImage copy = image.clone();
        copy.makeOrientationPermanent();
        copy.setInstanceUid(image.instanceUid());
        copy.setAttribute(0x0019, 0x0022, 0);
        copy.setAttribute(0x0019, 0x0023, 0);
        return copy;
    });
}

}  // namespace station
