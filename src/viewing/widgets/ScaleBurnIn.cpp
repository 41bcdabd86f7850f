/*
 * Burns labels into the pixels of a grey or colour image and wraps the result as a deliverable
 * image. labelMask paints the labels onto a transparent ARGB picture the size of the pixel matrix.
 * burn then moves each sample of one frame toward a target value in proportion to the mask's
 * coverage and writes a fresh 8- or 16-bit buffer. Grey targets lie between the darkest and
 * brightest values of the displayed window, so a label keeps its on-screen brightness; colour
 * targets span the whole stored range. withAttributesOf takes the source's attributes, drops size,
 * window and frame entries, copies spacing from the oriented copy and assigns a new instance UID.
 */
#include "viewing/widgets/ScaleBurnIn.h"

#include "core/StationError.h"
#include "dicom_toolkit/NewUID.h"
#include "rendering/ViewGeometry.h"
#include "dicom_toolkit/widgets/LabelPainter.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace station {

namespace {

// The labels as the viewer would draw them over the image at zoom 1.
QImage labelMask(QSize size, const QList<ToolkitLabel>& labels)
{
    // Premultiplied, so alpha is the label's coverage. The transparent fill leaves alpha 0
    // wherever no label is painted, and burn leaves those samples unchanged.
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    // A zoom of 1 with the pixel size as both viewport and content maps label coordinates
    // one-to-one onto sample positions.
    ToolkitDisplay identity;
    identity.zoom = 1;
    LabelPainter::paint(painter, labels, QRect(QPoint(0, 0), size), ViewGeometry(size, identity, size));
    return mask;
}

// Allocations of 8 bits or fewer read a byte. Wider allocations read a 16-bit word, taken as
// qint16 when signed: 0xFFFF gives -1 signed and 65535 unsigned.
int readSample(const ToolkitPixels& p, std::size_t i)
{
    if (p.bitsAllocated <= 8)
        return static_cast<const quint8*>(p.data)[i];
    const quint16 word = static_cast<const quint16*>(p.data)[i];
    return p.isSigned ? int(qint16(word)) : int(word);
}

}  // namespace

ToolkitImage ScaleBurnIn::burn(const ToolkitImage& image, const QList<ToolkitLabel>& labels, int bitsStored)
{
    const ToolkitPixels p = image.pixels();
    if (p.isEmpty())
        throw StationError(StationError::InvalidCall, QStringLiteral("The image has no pixels to burn labels into"));
    // Keeps bitsStored within 1..bitsAllocated. For example, 12 against 16 allocated stays 12, 0
    // becomes 1 and 20 becomes 16.
    const int bits = std::clamp(bitsStored, 1, p.bitsAllocated);
    const bool colour = p.samplesPerPixel == 3;
    // The stored range: 12 bits unsigned gives 0..4095, and 12 bits signed gives -2048..2047.
    const long long low = p.isSigned ? -(1LL << (bits - 1)) : 0;
    const long long high = p.isSigned ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
    const bool monochrome1 = !colour && image.attribute(0x0028, 0x0004).trimmed() == QLatin1String("MONOCHROME1");

    // Where a label's brightness lands: the window's darkest to its brightest value.
    const ToolkitDisplay& shown = image.display();
    const double width = std::max(1, std::abs(shown.windowWidth));
    // MONOCHROME1 samples are inverted below as low + high - v, so the level is mirrored the same
    // way. For example, in 0..4095 a level of 1000 becomes 3095.
    const double level = monochrome1 ? double(low + high - shown.windowLevel) : double(shown.windowLevel);
    // Window 1000 at level 2000 gives darkest 1500 and brightest 2500, both clamped into the
    // stored range.
    const double darkest = std::clamp(level - width / 2, double(low), double(high));
    const double brightest = std::clamp(level + width / 2, double(low), double(high));

    const QImage mask = labelMask(QSize(p.width, p.height), labels);
    // Only width × height × samplesPerPixel samples are read, which is the first frame.
    const std::size_t samples = std::size_t(p.width) * p.height * p.samplesPerPixel;
    std::vector<quint16> words(p.bitsAllocated > 8 ? samples : 0);
    std::vector<quint8> bytes(p.bitsAllocated > 8 ? 0 : samples);
    for (int y = 0; y < p.height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < p.width; ++x) {
            const QRgb painted = line[x];
            const int alpha = qAlpha(painted);
            for (int s = 0; s < p.samplesPerPixel; ++s) {
                const std::size_t i = (std::size_t(y) * p.width + x) * p.samplesPerPixel + s;
                // Each sample is clamped into the stored range, then inverted for MONOCHROME1 so
                // the output reads as MONOCHROME2.
                double v = double(std::clamp<long long>(readSample(p, i), low, high));
                if (monochrome1)
                    v = double(low + high) - v;
                if (alpha > 0) {
                    // Premultiplied: the colour without its coverage, 0 .. 255.
                    const int component = colour ? (s == 0 ? qRed(painted) : s == 1 ? qGreen(painted) : qBlue(painted))
                                                 : qGray(painted);
                    // Undoes the premultiplication. At alpha 128, a component of 128 gives 255, so
                    // value is 1.0. The min guards against rounding above 255.
                    const double value = std::min(255.0, component * 255.0 / alpha) / 255.0;
                    // Value 1.0 in window 1500..2500 gives 2500. For a 12-bit unsigned colour
                    // image, value 0.5 gives 2047.5.
                    const double target =
                        colour ? low + value * double(high - low) : darkest + value * (brightest - darkest);
                    // Blends by coverage: alpha 255 lands exactly on the target, and alpha 128
                    // lands about halfway.
                    v += (target - v) * alpha / 255.0;
                }
                // Rounded and clamped so the value fits both the stored bits and the buffer type.
                const long long out = std::clamp<long long>(std::llround(v), low, high);
                if (p.bitsAllocated > 8)
                    words[i] = quint16(out);
                else
                    bytes[i] = quint8(out);
            }
        }
    }
    // Keeps p's layout but points at the new buffer, as one frame at the clamped bit depth.
    ToolkitPixels result = p;
    result.data = p.bitsAllocated > 8 ? static_cast<const void*>(words.data()) : static_cast<const void*>(bytes.data());
    result.frames = 1;
    result.bitsStored = bits;
    ToolkitImage burnt;
    burnt.setPixels(result);
    // Grey output was already inverted when it was MONOCHROME1, so it is now labelled MONOCHROME2.
    if (!colour)
        burnt.setAttribute(0x0028, 0x0004, QStringLiteral("MONOCHROME2"));
    return burnt;
}

ToolkitImage ScaleBurnIn::withAttributesOf(const ToolkitImage& source, const ToolkitImage& burnt,
                                           const ToolkitImage& orientedCopy)
{
    ToolkitImage result;
    result.copyAttributesFrom(source);
    // Rows, Columns, Window Center, Window Width, Modality LUT Sequence and Number of Frames go,
    // along with the group 0019 entries. Size and frame count then come only from the burnt
    // pixels.
    for (const auto& [group, element] : {std::pair<quint16, quint16>{0x0028, 0x0010}, {0x0028, 0x0011},
                                         {0x0028, 0x1050}, {0x0028, 0x1051}, {0x0019, 0x0021}, {0x0019, 0x0022},
                                         {0x0019, 0x0023}, {0x0019, 0x0024}, {0x0019, 0x0025}, {0x0028, 0x3000},
                                         {0x0028, 0x0008}})
        result.removeAttribute(group, element);
    // The copy was turned as displayed: its spacing is the one that fits its rows and columns.
    for (const auto& [group, element] : {std::pair<quint16, quint16>{0x0028, 0x0030}, {0x0018, 0x1164}}) {
        if (orientedCopy.hasAttribute(group, element))
            result.setAttribute(group, element, orientedCopy.attribute(group, element));
    }
    result.setPixels(burnt.pixels());
    if (!burnt.isColour())
        result.setAttribute(0x0028, 0x0004, QStringLiteral("MONOCHROME2"));
    // A new UID so the copy is stored as a separate instance from the source.
    result.setInstanceUid(NewUID());
    return result;
}

}  // namespace station
