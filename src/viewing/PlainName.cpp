/*
 * Tells whether an outside name can stand as one folder entry, rejecting separators of both
 * platforms, control characters below 0x20 and DEL.
 */
#include "viewing/PlainName.h"

namespace station {

bool PlainName::isPlain(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 255)
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

}  // namespace station
