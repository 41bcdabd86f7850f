/*
 * Builds an enhanced, derived copy of a grey image. derive() checks the pixel format, runs the
 * enhancer frame by frame into a new buffer, and puts that buffer under a copy of the source's
 * attributes. markDerived() then rewrites the identifying and derivation attributes. Every refusal
 * is thrown as a StationError of type TypeMismatch.
 */
#include "enhancement/EnhancedImage.h"

#include "core/StationError.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/NewUID.h"

#include <QDateTime>
#include <QStringList>
#include <cstring>
#include <vector>

namespace station {

namespace {

void refuseUnlessGrey(const ToolkitPixels& p)
{
    // Checks run in order, so the message names the first failing condition.
    if (p.isEmpty())
        throw StationError(StationError::TypeMismatch, QStringLiteral("The image has no pixels"));
    if (p.samplesPerPixel != 1)
        throw StationError(StationError::TypeMismatch, QStringLiteral("Colour images are not enhanced"));
    if (p.isSigned)
        throw StationError(StationError::TypeMismatch, QStringLiteral("Signed pixel values are not enhanced"));
    if (p.bitsAllocated != 8 && p.bitsAllocated != 16)
        throw StationError(StationError::TypeMismatch,
                           QStringLiteral("%1-bit pixels are not enhanced").arg(p.bitsAllocated));
}

void markDerived(ToolkitImage& image, const ToolkitImage& source, const QString& strengthName)
{
    // Image Type: DERIVED, the rest of the source's values kept.
    QStringList type = source.attribute(tag::ImageType).split(QLatin1Char('\\'));
    if (type.size() < 2 || type[1].isEmpty())
        type = QStringList{QString(), QStringLiteral("PRIMARY")};
    type[0] = QStringLiteral("DERIVED");
    image.setAttribute(tag::ImageType, type.join(QLatin1Char('\\')));
    image.setAttribute(tag::DerivationDescription,
                       QStringLiteral("Multi-scale contrast and edge enhancement, ") + strengthName);
    // Removing first leaves exactly one item, whatever the copied sequence held.
    image.removeAttribute(tag::DerivationCodeSequence);
    image.setItemAttribute(tag::DerivationCodeSequence, 1, tag::CodeValue, QStringLiteral("113086"));
    image.setItemAttribute(tag::DerivationCodeSequence, 1, tag::CodingSchemeDesignator, QStringLiteral("DCM"));
    image.setItemAttribute(tag::DerivationCodeSequence, 1, tag::CodeMeaning, QStringLiteral("Edge enhancement"));
    image.removeAttribute(tag::SourceImageSequence);
    // The source reference is written only when both of its UIDs are known.
    if (!source.sopClassUid().isEmpty() && !source.instanceUid().isEmpty()) {
        image.setItemAttribute(tag::SourceImageSequence, 1, tag::ReferencedSOPClassUID, source.sopClassUid());
        image.setItemAttribute(tag::SourceImageSequence, 1, tag::ReferencedSOPInstanceUID, source.instanceUid());
    }
    image.removeAttribute(tag::OriginalMarker);
    image.removeAttribute(tag::ImageProcessingApplied);

    const QDateTime now = QDateTime::currentDateTime();
    // DICOM date and time forms; creation and content values share one clock reading.
    const QString date = now.toString(QStringLiteral("yyyyMMdd"));
    const QString time = now.toString(QStringLiteral("HHmmss"));
    image.setAttribute(tag::InstanceCreationDate, date);
    image.setAttribute(tag::InstanceCreationTime, time);
    image.setAttribute(tag::ContentDate, date);
    image.setAttribute(tag::ContentTime, time);
    // A new instance UID keeps the derived image distinct from its source.
    image.setInstanceUid(NewUID());
}

}  // namespace

ToolkitImage EnhancedImage::derive(const ToolkitImage& source, const MultiScaleEnhancer& enhancer,
                                   const QString& strengthName)
{
    return derive(source, source.pixels(), enhancer, strengthName);
}

ToolkitImage EnhancedImage::derive(const ToolkitImage& source, const ToolkitPixels& pixels,
                                   const MultiScaleEnhancer& enhancer, const QString& strengthName)
{
    refuseUnlessGrey(pixels);
    // A frame count of 0 is treated as one frame.
    const int frames = std::max(1, pixels.frames);
    // Bits stored is clamped to bits allocated, and 0 means all allocated bits: 12 of 16 gives a
    // maximum value of 4095.
    const int bitsStored = pixels.bitsStored > 0 ? std::min(pixels.bitsStored, pixels.bitsAllocated)
                                                 : pixels.bitsAllocated;
    const int maxValue = (1 << bitsStored) - 1;
    // One contiguous buffer, each frame at its frame-size offset; frames are numbered from 1.
    std::vector<quint8> buffer(pixels.frameBytes() * std::size_t(frames));
    for (int f = 1; f <= frames; ++f) {
        quint8* target = buffer.data() + pixels.frameBytes() * std::size_t(f - 1);
        // 16-bit frames go in as 16-bit samples and 8-bit frames as bytes, both with the same
        // maximum value.
        if (pixels.bitsAllocated == 16)
            enhancer.run(pixels.frame16(f), reinterpret_cast<quint16*>(target), pixels.width, pixels.height, maxValue);
        else
            enhancer.run(pixels.frame8(f), target, pixels.width, pixels.height, maxValue);
    }

    // The attributes without the source's pixels: no copy of a whole image only to replace it.
    ToolkitImage result;
    result.copyAttributesFrom(source);
    // The enhanced pixels keep the source's description but point at the new buffer, with frames
    // and bits stored as used above.
    ToolkitPixels enhanced = pixels;
    enhanced.data = buffer.data();
    enhanced.frames = frames;
    enhanced.bitsStored = bitsStored;
    result.setPixels(enhanced);
    // Called after setPixels, so the derived marks are the last attributes written onto the copy.
    markDerived(result, source, strengthName);
    return result;
}

}  // namespace station
