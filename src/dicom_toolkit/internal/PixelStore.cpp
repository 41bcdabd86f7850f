/*
 * Owns one image's pixel buffer and its layout, checking sizes in the constructor, copying deeply,
 * and giving indexed access to samples. Samples sit interleaved per pixel, rows follow each other,
 * and frames follow each other. One buffer of 16-bit words holds both depths, with 8-bit samples
 * read as bytes through data(). Bits Stored starts equal to Bits Allocated.
 */
#include "dicom_toolkit/internal/PixelStore.h"

#include "core/StationError.h"

#include <cstring>

namespace station::toolkit {

PixelStore::PixelStore(int width, int height, int frames, int samples, int bitsAllocated, bool isSigned)
    : width_(width), height_(height), frames_(frames), samples_(samples), bitsAllocated_(bitsAllocated),
      bitsStored_(bitsAllocated), isSigned_(isSigned)
{
    if (width < 1 || height < 1 || frames < 1 || width > MaxSide || height > MaxSide)
        throw StationError(StationError::ToolkitError,
                           QStringLiteral("Unsupported image size %1 x %2 with %3 frames").arg(width).arg(height).arg(frames));
    if ((samples != 1 && samples != 3) || (bitsAllocated != 8 && bitsAllocated != 16))
        throw StationError(StationError::ToolkitError, QStringLiteral("Unsupported pixel format: %1 samples of %2 bits")
                                                           .arg(samples).arg(bitsAllocated));
    // frames is bounded by the byte limit below, so the product cannot overflow 64 bits.
    if (std::size_t(frames) > MaxBytes || bytes() > MaxBytes)
        throw StationError(StationError::OutOfMemory,
                           QStringLiteral("Image of %1 x %2 pixels with %3 frames exceeds the station's limit")
                               .arg(width).arg(height).arg(frames));
    // Words are rounded up so an odd byte count fits: 3 bytes take 2 words. The buffer is left
    // unset, so a new store's samples must all be written before they are read.
    buffer_ = std::make_unique_for_overwrite<std::uint16_t[]>((bytes() + 1) / 2);
}

PixelStore::PixelStore(const PixelStore& other)
    : width_(other.width_), height_(other.height_), frames_(other.frames_), samples_(other.samples_),
      bitsAllocated_(other.bitsAllocated_), bitsStored_(other.bitsStored_), isSigned_(other.isSigned_)
{
    // A store without a buffer copies as one without a buffer.
    if (other.buffer_) {
        buffer_ = std::make_unique_for_overwrite<std::uint16_t[]>((other.bytes() + 1) / 2);
        std::memcpy(buffer_.get(), other.buffer_.get(), other.bytes());
    }
}

PixelStore& PixelStore::operator=(const PixelStore& other)
{
    // The copy is built first and then moved in, so a throwing allocation leaves this store
    // unchanged.
    if (this != &other)
        *this = PixelStore(other);
    return *this;
}

int PixelStore::value(int frame, int x, int y, int sample) const
{
    // Frame 0, x 2, y 1, sample 1 in a 4-wide RGB store gives ((0 + 1) × 4 + 2) × 3 + 1 = 19.
    // Indices are not checked, so callers must stay within the store.
    const std::size_t index = ((std::size_t(frame) * height_ + y) * width_ + x) * samples_ + sample;
    if (!isWide())
        return data()[index];
    const std::uint16_t v = buffer_[index];
    // Signed stores read the word as two's complement: 0xFFFF gives -1.
    return isSigned_ ? int(std::int16_t(v)) : int(v);
}

void PixelStore::setValue(int frame, int x, int y, int sample, int value)
{
    const std::size_t index = ((std::size_t(frame) * height_ + y) * width_ + x) * samples_ + sample;
    // The value is cut to the sample size: 300 stores as 44 in an 8-bit store, and -1 stores as
    // 0xFFFF in a 16-bit one.
    if (!isWide())
        data()[index] = std::uint8_t(value);
    else
        buffer_[index] = std::uint16_t(value);
}

}  // namespace station::toolkit
