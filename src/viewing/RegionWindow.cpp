/*
 * Finds an automatic window from the pixels inside a drawn rectangle and gives it to the whole
 * image, running each stage inside an ErrorGuard step under one log source. Colour images and
 * rectangles holding no pixels return early. Otherwise the window goes into the display first,
 * then into the stored attributes and the window label, which both depend on it.
 */
#include "viewing/RegionWindow.h"

#include "core/ErrorGuard.h"
#include "viewing/OverlaySlots.h"
#include "viewing/RegionRectangle.h"
#include "viewing/WindowLevel.h"

namespace station {

std::optional<ToolkitImage::Window> RegionWindow::ReCalculateWL(ToolkitImage& image, const QRectF& rectangle,
                                                                bool convert, const Logger& logger)
{
    ErrorGuard guard(logger, QStringLiteral("ViewerTools ReCalculateWL"));
    bool colour = false;
    // Colour is taken from either Photometric Interpretation reading RGB (trimmed, any case) or
    // the toolkit's own isColour.
    guard.step([&] {
        colour = image.attribute(0x0028, 0x0004).trimmed().toUpper() == QLatin1String("RGB") || image.isColour();
    });
    if (colour)
        return std::nullopt;

    QRect pixels;
    guard.step([&] {
        // With convert the rectangle is in panel pixels and is clipped and mapped back to stored
        // pixels; without it, it is only rounded and clamped.
        pixels = convert ? RegionRectangle::storedPixels(image, rectangle)
                         : RegionRectangle::wholePixels(image, rectangle);
    });
    if (pixels.isEmpty())
        return std::nullopt;

    // The region as an image of its own: only its pixels decide the window.
    std::optional<ToolkitImage::Window> window;
    guard.step([&] {
        ToolkitImage region;
        // Copying the region into an image of its own makes defaultWindow see only those pixels,
        // not the whole image.
        region.copyRectangle(image, pixels.left(), pixels.top(), pixels.width(), pixels.height());
        window = region.defaultWindow();
    });
    if (!window)
        return std::nullopt;

    // The display must hold the new window before the attributes are stored and the label
    // rewritten, since both of those read it.
    guard.step([&] {
        ToolkitDisplay& d = image.display();
        d.windowWidth = window->width;
        d.windowLevel = window->level;
    });
    guard.step([&] { WindowLevel::storeWindowAttributes(image); });
    guard.step([&] { OverlaySlots::rewriteWindowLabel(image); });
    return window;
}

}  // namespace station
