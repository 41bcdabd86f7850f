/*
 * Wraps the DICOM library's own windowing and scaling around a copy of one grey frame. The
 * constructor builds an in-memory MONOCHROME2 dataset from the pixels and a DicomImage over it.
 * render() windows that image directly when the size matches, or a freshly scaled copy otherwise.
 * prepare() keeps one scaled copy so that renderPrepared() only applies the window. Every path
 * ends in windowed(), which maps the signed window width onto the library's width and polarity.
 */
#include "support/reference/ReferenceRenderer.h"

#include "rendering/WindowLut.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace station {

// Members are destroyed in reverse order, so the dataset outlives both images built from it.
struct ReferenceRenderer::Data {
    DcmDataset dataset;
    std::unique_ptr<DicomImage> image;
    // Set by prepare(), which resets it first, so a failed prepare leaves none behind.
    std::unique_ptr<DicomImage> prepared;
};

namespace {

bool windowed(DicomImage& image, int windowWidth, int windowLevel, std::vector<quint8>& out)
{
    // The library takes no negative width; inversion is its output polarity.
    if (!image.setWindow(windowLevel, std::max(1.0, std::abs(double(windowWidth)))))
        return false;
    // For example, width -400 sets width 400 with reversed output, and width 0 becomes 1.
    image.setPolarity(windowWidth < 0 ? EPP_Reverse : EPP_Normal);
    // One byte per pixel with no row padding, matching the 8 bits requested below; the buffer is
    // resized on every call.
    out.resize(std::size_t(image.getWidth()) * image.getHeight());
    return image.getOutputData(out.data(), static_cast<unsigned long>(out.size()), 8) != 0;
}

}  // namespace

ReferenceRenderer::ReferenceRenderer(const ToolkitPixels& pixels) : d_(std::make_unique<Data>())
{
    // Empty or colour pixels leave image null, so isValid() is false and every render fails.
    if (pixels.isEmpty() || pixels.samplesPerPixel != 1)
        return;
    const bool wide = pixels.bitsAllocated > 8;
    // HighBit is set one below the effective bits stored; for example, 12 stored bits give HighBit
    // 11, the low bits of each sample.
    const int stored = WindowLut::effectiveBitsStored(pixels);
    DcmDataset& ds = d_->dataset;
    ds.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds.putAndInsertUint16(DCM_Rows, Uint16(pixels.height));
    ds.putAndInsertUint16(DCM_Columns, Uint16(pixels.width));
    ds.putAndInsertUint16(DCM_BitsAllocated, wide ? 16 : 8);
    ds.putAndInsertUint16(DCM_BitsStored, Uint16(stored));
    ds.putAndInsertUint16(DCM_HighBit, Uint16(stored - 1));
    ds.putAndInsertUint16(DCM_PixelRepresentation, pixels.isSigned ? 1 : 0);
    // Only the first frame is copied: count is one frame's samples, width times height.
    const unsigned long count = static_cast<unsigned long>(pixels.width) * pixels.height;
    const OFCondition status = wide ? ds.putAndInsertUint16Array(DCM_PixelData, pixels.frame16(), count)
                                    : ds.putAndInsertUint8Array(DCM_PixelData, pixels.frame8(), count);
    if (status.bad())
        return;
    auto image = std::make_unique<DicomImage>(&ds, EXS_LittleEndianExplicit);
    // Any status other than EIS_Normal leaves image null, which is what isValid() reports.
    if (image->getStatus() == EIS_Normal)
        d_->image = std::move(image);
}

ReferenceRenderer::~ReferenceRenderer() = default;

bool ReferenceRenderer::isValid() const
{
    return d_->image != nullptr;
}

bool ReferenceRenderer::render(int windowWidth, int windowLevel, int width, int height, int interpolate,
                               std::vector<quint8>& out)
{
    if (!d_->image)
        return false;
    DicomImage& image = *d_->image;
    // At the image's own size no scaled copy is made.
    if (static_cast<unsigned long>(width) == image.getWidth() && static_cast<unsigned long>(height) == image.getHeight())
        return windowed(image, windowWidth, windowLevel, out);
    // The scaled copy lives only for this call, so each render scales again; prepare() avoids that
    // cost.
    std::unique_ptr<DicomImage> scaled(image.createScaledImage(static_cast<unsigned long>(width),
                                                               static_cast<unsigned long>(height), interpolate));
    return scaled && windowed(*scaled, windowWidth, windowLevel, out);
}

std::vector<quint8> ReferenceRenderer::render(int windowWidth, int windowLevel, int width, int height, int interpolate)
{
    std::vector<quint8> out;
    // Clearing keeps a refused render from returning a raster that was resized but never filled.
    if (!render(windowWidth, windowLevel, width, height, interpolate, out))
        out.clear();
    return out;
}

bool ReferenceRenderer::prepare(int width, int height, int interpolate)
{
    d_->prepared.reset();
    if (!d_->image)
        return false;
    d_->prepared.reset(d_->image->createScaledImage(static_cast<unsigned long>(width),
                                                    static_cast<unsigned long>(height), interpolate));
    return d_->prepared != nullptr;
}

bool ReferenceRenderer::renderPrepared(int windowWidth, int windowLevel, std::vector<quint8>& out)
{
    // False until prepare() has succeeded.
    return d_->prepared && windowed(*d_->prepared, windowWidth, windowLevel, out);
}

}  // namespace station
