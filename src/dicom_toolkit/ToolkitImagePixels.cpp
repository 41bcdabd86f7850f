// ToolkitImage: display state and pixel operations.
#include "dicom_toolkit/ToolkitImage.h"

#include "core/StationError.h"
#include "core/AtomicFile.h"
#include "dicom_toolkit/internal/Dcmtk.h"
#include "dicom_toolkit/internal/ImageData.h"
#include "dicom_toolkit/internal/PictureEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace station {

using namespace toolkit;

namespace {

// Pixel Spacing and Imager Pixel Spacing ("row\column", mm) after the pixels
// were turned a quarter (exchange) and scaled by zoom.
void adjustSpacing(ToolkitImage& image, bool exchange, double zoom)
{
    // Pixel Spacing (0028,0030) and Imager Pixel Spacing (0018,1164) are each rewritten on their
    // own, so an image that holds only one of them still has that one adjusted.
    for (quint16 group : {quint16(0x0028), quint16(0x0018)}) {
        const quint16 element = group == 0x0028 ? 0x0030 : 0x1164;
        const QStringList parts = image.attribute(group, element).split(QLatin1Char('\\'));
        bool rowOk = false, columnOk = false;
        double row = parts.value(0).trimmed().toDouble(&rowOk);
        double column = parts.value(1).trimmed().toDouble(&columnOk);
        // Only a well-formed pair of numbers is rewritten; an absent attribute, a single value or
        // non-numeric text is left as it was. Example: "0.2\0.3" after a quarter turn at zoom 2
        // swaps to 0.3 and 0.2, then halves to "0.15\0.1".
        if (parts.size() != 2 || !rowOk || !columnOk)
            continue;
        if (exchange)
            std::swap(row, column);
        // At zoom 2 each new pixel covers half the distance of an old one, so both spacings are
        // divided by the zoom.
        if (zoom != 1.0) {
            row /= zoom;
            column /= zoom;
        }
        image.setAttribute(group, element,
                           QString::number(row, 'g', 7) + QLatin1Char('\\') + QString::number(column, 'g', 7));
    }
}

}  // namespace

// The default window is filled in lazily. setPixels, copyRectangle on an empty image and
// makeMonochrome only set windowPending, and the first display() call takes width and level from
// the pixel histogram.
ToolkitDisplay& ToolkitImage::display()
{
    if (d_->windowPending)
        applyDefaultWindow();
    return d_->display;
}

// Does the same lazy fill as the non-const overload, without calling it. The cached window is
// written through d_, so a const image can still fill it.
const ToolkitDisplay& ToolkitImage::display() const
{
    if (d_->windowPending) {
        const Window w = defaultWindow();
        d_->display.windowWidth = w.width;
        d_->display.windowLevel = w.level;
        d_->windowPending = false;
    }
    return d_->display;
}

QList<ToolkitLabel>& ToolkitImage::labels() { return d_->labels; }
const QList<ToolkitLabel>& ToolkitImage::labels() const { return d_->labels; }

// With no pixels this gives a value-initialised Window. Otherwise histogramWindow works on the
// stored pixel values, not on the rendered ones.
ToolkitImage::Window ToolkitImage::defaultWindow() const
{
    if (!hasPixels())
        return {};
    const WindowValues w = histogramWindow(d_->pixels);
    return {w.width, w.level};
}

void ToolkitImage::applyDefaultWindow()
{
    const Window w = defaultWindow();
    d_->windowPending = false;
    d_->display.windowWidth = w.width;
    d_->display.windowLevel = w.level;
}

// The window is kept in stored pixel units and is saved in rescaled units (value × slope +
// intercept). Example: width 400, level 1200, slope 1, intercept -1024 gives Window Width 400 and
// Window Center 176. A zero width is stored as 1. Edge settings, rotation and flip go to group
// 0019, with rotation and flip reduced to 0..3.
void ToolkitImage::storeDisplayState()
{
    const ToolkitDisplay& shown = display();
    const double slope = attributeReal(0x0028, 0x1053, 1.0);
    const double intercept = attributeReal(0x0028, 0x1052, 0.0);
    // DICOM has no negative width: an inverted window is stored by its size.
    setAttribute(0x0028, 0x1051, std::max(1.0, std::abs(shown.windowWidth * slope)));
    setAttribute(0x0028, 0x1050, shown.windowLevel * slope + intercept);
    setAttribute(0x0019, 0x0020, shown.edgeStrength);
    setAttribute(0x0019, 0x0021, shown.edgeLength);
    setAttribute(0x0019, 0x0022, shown.rotation & 3);
    setAttribute(0x0019, 0x0023, shown.flip & 3);
}

// The window is not restored here. For each element of group 0019, a missing or blank value keeps
// the current setting, and the current setting is also the fallback when the text does not parse.
// Calling display() first makes any pending default window apply before the values are
// overwritten.
void ToolkitImage::restoreDisplayState()
{
    ToolkitDisplay& shown = display();
    auto present = [this](quint16 element) {
        return hasAttribute(0x0019, element) && !attribute(0x0019, element).trimmed().isEmpty();
    };
    if (present(0x0020))
        shown.edgeStrength = attributeReal(0x0019, 0x0020, shown.edgeStrength);
    if (present(0x0021))
        shown.edgeLength = attributeInt(0x0019, 0x0021, shown.edgeLength);
    if (present(0x0022))
        shown.rotation = attributeInt(0x0019, 0x0022, shown.rotation) & 3;
    if (present(0x0023))
        shown.flip = attributeInt(0x0019, 0x0023, shown.flip) & 3;
}

// Scroll is added first and then the zoom is divided out. Example: view (100,50) with scroll
// (20,10) at zoom 2 gives (60,30) in displayed orientation, which toStored maps back through
// rotation and flip. A zoom of 0 or less counts as 1, and an empty image counts as 1×1.
QPointF ToolkitImage::viewToPixel(QPointF viewPoint) const
{
    const ToolkitDisplay& shown = d_->display;
    const double zoom = shown.zoomInEffect > 0 ? shown.zoomInEffect : 1.0;
    const Orientation o(std::max(1, width()), std::max(1, height()), shown.rotation, shown.flip);
    double x, y;
    o.toStored((viewPoint.x() + shown.scrollXInEffect) / zoom, (viewPoint.y() + shown.scrollYInEffect) / zoom, x, y);
    return {x, y};
}

// Rotation or flip can swap which corner ends up top-left, so both corners are converted and the
// rectangle is rebuilt from their minimum and absolute difference. Width and height therefore come
// out non-negative. The end point is converted on its own.
ToolkitLabel ToolkitImage::labelToPixels(const ToolkitLabel& label) const
{
    ToolkitLabel converted = label;
    const QPointF a = viewToPixel({label.left, label.top});
    const QPointF b = viewToPixel({label.left + label.width, label.top + label.height});
    converted.left = std::min(a.x(), b.x());
    converted.top = std::min(a.y(), b.y());
    converted.width = std::abs(b.x() - a.x());
    converted.height = std::abs(b.y() - a.y());
    const QPointF end = viewToPixel({label.endX, label.endY});
    converted.endX = end.x();
    converted.endY = end.y();
    return converted;
}

bool ToolkitImage::hasPixels() const { return !d_->pixels.isEmpty(); }
int ToolkitImage::width() const { return d_->pixels.width(); }
int ToolkitImage::height() const { return d_->pixels.height(); }
int ToolkitImage::frameCount() const { return d_->pixels.frames(); }
// An odd rotation is a quarter or three-quarter turn, so width and height trade places on screen.
int ToolkitImage::displayedWidth() const { return (d_->display.rotation & 1) ? height() : width(); }
int ToolkitImage::displayedHeight() const { return (d_->display.rotation & 1) ? width() : height(); }
// Three samples per pixel counts as colour; any other sample count counts as monochrome.
bool ToolkitImage::isColour() const { return d_->pixels.samples() == 3; }
int ToolkitImage::smallestPixelValue() const { return d_->pixelRange().smallest; }
int ToolkitImage::largestPixelValue() const { return d_->pixelRange().largest; }

ToolkitPixels ToolkitImage::pixels() const
{
    const PixelStore& p = d_->pixels;
    if (p.isEmpty())
        return {};
    return {p.data(), p.width(), p.height(), p.frames(), p.samples(), p.bitsAllocated(), p.bitsStored(), p.isSigned()};
}

// Frames below 1 become 1, and signedness is kept only for 16-bit samples. Bits stored of 0 or
// less means all allocated bits, and a larger value is clamped: with 16 allocated, 12 stays 12, 0
// gives 16 and 20 gives 16. The memcpy reads store.bytes() from source.data, so the source must
// hold that many bytes.
void ToolkitImage::setPixels(const ToolkitPixels& source)
{
    if (source.isEmpty())
        throw StationError(StationError::InvalidCall, QStringLiteral("No pixels given"));
    PixelStore store(source.width, source.height, std::max(1, source.frames), source.samplesPerPixel,
                     source.bitsAllocated, source.isSigned && source.bitsAllocated == 16);
    store.setBitsStored(source.bitsStored > 0 ? std::min(source.bitsStored, source.bitsAllocated) : source.bitsAllocated);
    std::memcpy(store.data(), source.data, store.bytes());
    d_->pixels = std::move(store);
    d_->pixelsChanged();
    d_->windowPending = true;
}

// An empty target gets one zero-filled frame in the source's sample format. It takes its size from
// Rows and Columns (0028,0010/0011) when both are positive, else from the rectangle's width and
// height, and it takes the source's photometric interpretation.
void ToolkitImage::copyRectangle(const ToolkitImage& source, int left, int top, int width, int height, int targetLeft,
                                 int targetTop)
{
    if (!source.hasPixels())
        throw StationError(StationError::InvalidCall, QStringLiteral("The source image has no pixels"));
    // Copying within one image reads from a snapshot, as the areas may overlap.
    const PixelStore snapshot = source.d_ == d_ ? d_->pixels : PixelStore();
    const PixelStore& from = source.d_ == d_ ? snapshot : source.d_->pixels;
    if (!hasPixels()) {
        const int rows = attributeInt(0x0028, 0x0010), columns = attributeInt(0x0028, 0x0011);
        const bool sized = rows > 0 && columns > 0;
        PixelStore store(sized ? columns : width, sized ? rows : height, 1, from.samples(), from.bitsAllocated(),
                         from.isSigned());
        store.setBitsStored(from.bitsStored());
        std::memset(store.data(), 0, store.bytes());
        d_->pixels = std::move(store);
        const QString photometric = source.attribute(0x0028, 0x0004);
        if (!photometric.isEmpty())
            setAttribute(0x0028, 0x0004, photometric);
        d_->windowPending = true;
    }
    // Any placement or clipping of the rectangle is left to toolkit::copyRectangle. After the copy
    // the derived pixel state is refreshed.
    toolkit::copyRectangle(d_->pixels, targetLeft, targetTop, from, left, top, width, height);
    d_->pixelsChanged();
}

// The frame number is 1-based (frame 1 is index 0). The region is cut in displayed orientation, so
// the copy has rotation and flip baked in and both reset to 0. Labels are copied without
// converting their coordinates. Spacing is swapped for odd rotations and divided by the zoom.
ToolkitImage ToolkitImage::copyRegion(int left, int top, int width, int height, double zoom, int frame) const
{
    const ToolkitDisplay& shown = display();
    ToolkitImage copy;
    copy.d_->file = std::make_unique<DcmFileFormat>(*d_->file);
    copy.d_->pixels = toolkit::copyRegion(d_->pixels, frame - 1, shown.rotation, shown.flip, left, top, width, height, zoom);
    copy.d_->display = shown;
    copy.d_->display.rotation = 0;
    copy.d_->display.flip = 0;
    copy.d_->labels = d_->labels;
    copy.d_->pixelsChanged();
    adjustSpacing(copy, shown.rotation & 1, zoom);
    return copy;
}

// Returns early when rotation and flip are both 0 modulo 4. On an image without pixels only the
// display flags are cleared.
void ToolkitImage::makeOrientationPermanent()
{
    ToolkitDisplay& shown = display();
    if ((shown.rotation & 3) == 0 && (shown.flip & 3) == 0)
        return;
    if (hasPixels()) {
        d_->pixels = orient(d_->pixels, shown.rotation, shown.flip);
        d_->pixelsChanged();
        adjustSpacing(*this, shown.rotation & 1, 1.0);
    }
    shown.rotation = 0;
    shown.flip = 0;
}

namespace {

// The first frame of an image as displayed: window, rotation, flip and edge
// enhancement applied, 8 bits a sample.
PixelStore renderedAsDisplayed(const ToolkitImage& image, const PixelStore& pixels)
{
    const ToolkitDisplay& shown = image.display();
    // When there is no rotation or flip, the stored pixels go straight to the renderer and no
    // oriented copy is made.
    const bool turned = (shown.rotation & 3) != 0 || (shown.flip & 3) != 0;
    const PixelStore oriented = turned ? toolkit::copyRegion(pixels, 0, shown.rotation, shown.flip, 0, 0,
                                                             image.displayedWidth(), image.displayedHeight(), 1.0)
                                       : PixelStore();
    // MONOCHROME1 shows low values bright, so the renderer is told to invert.
    const bool monochrome1 = image.attribute(0x0028, 0x0004).trimmed() == QLatin1String("MONOCHROME1");
    return renderForDisplay(turned ? oriented : pixels, shown.windowWidth, shown.windowLevel, monochrome1,
                            shown.edgeStrength, shown.edgeLength);
}

}  // namespace

// Does nothing for monochrome images. After conversion, a wide store gets bits stored from its
// largest value, at least 9: a largest value of 3000 needs 12 bits, and one of 200 still gets 9.
// Planar Configuration applies only to colour data, so it is deleted. The window is recomputed
// lazily.
void ToolkitImage::makeMonochrome()
{
    if (!isColour())
        return;
    d_->pixels = luminance(d_->pixels);
    if (d_->pixels.isWide())
        d_->pixels.setBitsStored(std::max(9, bitLength(unsigned(pixelRange(d_->pixels).largest))));
    d_->dataset().putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d_->dataset().findAndDeleteElement(DCM_PlanarConfiguration);
    d_->pixelsChanged();
    d_->windowPending = true;
}

void ToolkitImage::writeJpeg(const QString& path, int quality) const
{
    if (!hasPixels())
        throw StationError(StationError::InvalidCall, QStringLiteral("The image has no pixels to write as JPEG"));
    // The JPEG shows exactly what the viewer shows (window, orientation, edges). The whole file is
    // written in one go through AtomicFile.
    AtomicFile::writeWhole(path, encodeJpeg(renderedAsDisplayed(*this, d_->pixels), quality));
}

ToolkitImage ToolkitImage::displayedCopy() const
{
    if (!hasPixels())
        throw StationError(StationError::InvalidCall, QStringLiteral("The image has no pixels to render"));
    ToolkitImage copy;
    // The copy starts from a fresh dataset, and writePixelModule describes the new 8-bit store in
    // it before the photometric interpretation is set.
    copy.d_->pixels = renderedAsDisplayed(*this, d_->pixels);
    copy.d_->pixelsChanged();
    writePixelModule(copy.d_->dataset(), copy.d_->pixels);
    copy.setAttribute(0x0028, 0x0004, copy.isColour() ? QStringLiteral("RGB") : QStringLiteral("MONOCHROME2"));
    // The identity window of 8-bit values: what is stored is what is shown.
    copy.d_->windowPending = false;
    copy.d_->display.windowWidth = 256;
    copy.d_->display.windowLevel = 128;
    return copy;
}

}  // namespace station
