/*
 * Translates a ScanRequest into settings of an open scanner, choosing among the option values it
 * advertises. The helpers read option snapshots from SaneSource::options(); applyTo then writes
 * the area, resolution, mode and bit depth through setOption, throwing StationError where nothing
 * fitting is offered.
 */
#include "acquisition/ScanRequest.h"

#include "acquisition/SaneSource.h"
#include "core/StationError.h"

#include <sane/saneopts.h>

namespace station {

namespace {

// True only when the option exists, is active and settable, and the value lies in its list or
// range; an unconstrained option takes any value, and the step is not checked.
bool offersValue(const SaneSource& source, const QString& option, int value)
{
    for (const ScannerOption& o : source.options())
        if (o.name == option)
            return o.active && o.settable
                   && (o.constraint != ScannerOption::Constraint::List || o.allowed.contains(QVariant(value)))
                   && (o.constraint != ScannerOption::Constraint::Range || (value >= o.minimum && value <= o.maximum));
    return false;
}

// Empty when the scanner has no mode option or that option is inactive.
QStringList offeredModes(const SaneSource& source)
{
    QStringList modes;
    for (const ScannerOption& o : source.options())
        if (o.name == QLatin1String(SANE_NAME_SCAN_MODE) && o.active)
            for (const QVariant& v : o.allowed)
                modes << v.toString();
    return modes;
}

}  // namespace

ScanRequest::PixelType ScanRequest::pixelTypeFor(const QString& colorType)
{
    if (colorType == QLatin1String("BW"))
        return PixelType::BlackWhite;
    if (colorType == QLatin1String("GREY"))
        return PixelType::Grey;
    return PixelType::Colour;
}

QString ScanRequest::modeFor(PixelType type, const QStringList& offered)
{
    const char* standard = type == PixelType::BlackWhite ? SANE_VALUE_SCAN_MODE_LINEART
                           : type == PixelType::Grey     ? SANE_VALUE_SCAN_MODE_GRAY
                                                         : SANE_VALUE_SCAN_MODE_COLOR;
    // The exact standard name wins first, ignoring case; then keywords are tried in order of
    // preference. With offered {"Halftone Gray", "Grayscale"} for Grey, the first pass finds
    // nothing, "Halftone Gray" is skipped for its halftone, and "Grayscale" is returned.
    for (const QString& mode : offered)
        if (mode.compare(QLatin1String(standard), Qt::CaseInsensitive) == 0)
            return mode;
    const QStringList words = type == PixelType::BlackWhite ? QStringList{QStringLiteral("lineart"), QStringLiteral("binary"),
                                                                          QStringLiteral("black")}
                              : type == PixelType::Grey     ? QStringList{QStringLiteral("gray"), QStringLiteral("grey")}
                                                            : QStringList{QStringLiteral("color"), QStringLiteral("colour")};
    for (const QString& word : words)
        for (const QString& mode : offered)
            if (mode.contains(word, Qt::CaseInsensitive) && !mode.contains(QLatin1String("halftone"), Qt::CaseInsensitive))
                return mode;
    return {};
}

void ScanRequest::applyTo(SaneSource& source) const
{
    if (const std::optional<QRectF> whole = source.physicalArea()) {
        QRectF frame = area;
        // Either edge being zero replaces both right and bottom with the scanner's, while left and
        // top stay: (10, 20, 0, 150) becomes (10, 20, whole right, whole bottom). A scanner
        // without a physical area ignores the requested area entirely.
        if (frame.right() == 0 || frame.bottom() == 0) {
            frame.setRight(whole->right());
            frame.setBottom(whole->bottom());
        }
        source.setScanArea(frame);
    }

    const QString resolutionName = QStringLiteral(SANE_NAME_SCAN_RESOLUTION);
    bool resolutionSet = false;
    if (source.hasOption(resolutionName)) {
        // The single resolution option rounds to the nearest value it offers.
        source.setOption(resolutionName, resolution);
        resolutionSet = true;
    }
    // Scanners with separate resolutions across and down offer both.
    for (const char* name : {SANE_NAME_SCAN_X_RESOLUTION, SANE_NAME_SCAN_Y_RESOLUTION}) {
        const QString option = QString::fromLatin1(name);
        // Separate axis options are set only when they offer the truncated value exactly; 300.7
        // dpi is checked as 300.
        if (source.hasOption(option) && offersValue(source, option, int(resolution))) {
            source.setOption(option, resolution);
            resolutionSet = true;
        }
    }
    if (!resolutionSet)
        throw StationError(StationError::InvalidCall, QStringLiteral("The scanner has no resolution to set"));

    const QString depth = QStringLiteral(SANE_NAME_BIT_DEPTH);
    const QString mode = modeFor(pixelType, offeredModes(source));
    if (!mode.isEmpty()) {
        source.setOption(QStringLiteral(SANE_NAME_SCAN_MODE), mode);
    } else if (pixelType == PixelType::BlackWhite) {
        const QString grey = modeFor(PixelType::Grey, offeredModes(source));
        if (grey.isEmpty() && source.hasOption(QStringLiteral(SANE_NAME_SCAN_MODE)))
            throw StationError(StationError::InvalidCall, QStringLiteral("The scanner offers no black-and-white mode"));
        if (!grey.isEmpty())
            source.setOption(QStringLiteral(SANE_NAME_SCAN_MODE), grey);
        if (!offersValue(source, depth, 1))
            throw StationError(StationError::InvalidCall, QStringLiteral("The scanner offers no black-and-white mode"));
        source.setOption(depth, 1);
        return;
    } else if (source.hasOption(QStringLiteral(SANE_NAME_SCAN_MODE))) {
        throw StationError(StationError::InvalidCall,
                           QStringLiteral("The scanner offers no %1 mode")
                               .arg(pixelType == PixelType::Grey ? QStringLiteral("grey") : QStringLiteral("colour")));
    }
    if (pixelType != PixelType::BlackWhite && offersValue(source, depth, 8)) {
        // The bit depth is a wish: a scanner that will not do 8 bits scans
        // with its own depth, which the bitmap takes down to 8 bits.
        try {
            source.setOption(depth, 8);
        } catch (const StationError&) {
        }
    }
}

}  // namespace station
