/*
 * Builds the three network timeouts from the settings and forces each into 1..3600 seconds,
 * falling back to its own default.
 */
#include "dicom_toolkit/NetworkTimeouts.h"

#include "core/Settings.h"

namespace station {

namespace {

int within(int seconds, int fallback)
{
    // For example, 0 or 3601 gives the fallback, while 1 and 3600 are kept.
    return seconds >= 1 && seconds <= 3600 ? seconds : fallback;
}

}  // namespace

NetworkTimeouts NetworkTimeouts::fromSettings(const Settings& settings)
{
    return NetworkTimeouts{settings.ConnectTimeout, settings.AssociationTimeout, settings.DimseTimeout}.bounded();
}

NetworkTimeouts NetworkTimeouts::bounded() const
{
    return {within(connectSeconds, DefaultConnect), within(associationSeconds, DefaultAssociation),
            within(dimseSeconds, DefaultDimse)};
}

}  // namespace station
