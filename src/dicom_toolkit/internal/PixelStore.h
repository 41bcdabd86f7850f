#pragma once

#include "rendering/ToolkitPixels.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace station::toolkit {

// The pixels of one image: frames of rows of interleaved samples, 8 or 16
// bits a sample, no padding. Copies are deep.
class PixelStore {
public:
    PixelStore() = default;
    // Leaves the values uninitialised; throws StationError when the size is
    // beyond what the station handles.
    PixelStore(int width, int height, int frames, int samples, int bitsAllocated, bool isSigned = false);
    PixelStore(const PixelStore& other);
    PixelStore& operator=(const PixelStore& other);
    PixelStore(PixelStore&&) noexcept = default;
    PixelStore& operator=(PixelStore&&) noexcept = default;

    static constexpr std::size_t MaxBytes = ToolkitPixels::MaxBytes;
    static constexpr int MaxSide = ToolkitPixels::MaxSide;

    bool isEmpty() const { return !buffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int frames() const { return frames_; }
    int samples() const { return samples_; }
    int bitsAllocated() const { return bitsAllocated_; }
    int bitsStored() const { return bitsStored_; }
    void setBitsStored(int bits) { bitsStored_ = bits; }
    bool isSigned() const { return isSigned_; }
    bool isWide() const { return bitsAllocated_ > 8; }
    bool sameFormat(const PixelStore& other) const
    {
        return samples_ == other.samples_ && bitsAllocated_ == other.bitsAllocated_ && isSigned_ == other.isSigned_;
    }

    std::size_t bytesPerSample() const { return isWide() ? 2 : 1; }
    std::size_t rowBytes() const { return std::size_t(width_) * samples_ * bytesPerSample(); }
    std::size_t frameBytes() const { return rowBytes() * std::size_t(height_); }
    std::size_t bytes() const { return frameBytes() * std::size_t(frames_); }
    std::size_t sampleCount() const { return std::size_t(width_) * height_ * samples_ * frames_; }

    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(buffer_.get()); }
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(buffer_.get()); }
    std::uint8_t* frame(int index) { return data() + frameBytes() * std::size_t(index); }
    const std::uint8_t* frame(int index) const { return data() + frameBytes() * std::size_t(index); }
    // 16-bit access (wide stores only).
    std::uint16_t* words(int frameIndex = 0) { return buffer_.get() + frameBytes() / 2 * std::size_t(frameIndex); }
    const std::uint16_t* words(int frameIndex = 0) const
    {
        return buffer_.get() + frameBytes() / 2 * std::size_t(frameIndex);
    }

    // One sample as a number (signed data sign-extended); frame index from 0.
    int value(int frame, int x, int y, int sample = 0) const;
    void setValue(int frame, int x, int y, int sample, int value);

private:
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
    int samples_ = 1;
    int bitsAllocated_ = 8;
    int bitsStored_ = 8;
    bool isSigned_ = false;
    // Held as 16-bit words so that wide data is accessed through its own type;
    // byte access goes through unsigned char, which may alias anything.
    std::unique_ptr<std::uint16_t[]> buffer_;
};

}  // namespace station::toolkit
