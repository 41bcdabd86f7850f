/*
 * Moves the pixel data of a parsed data set into a PixelStore and writes the matching pixel module
 * back from a store. takePixels finds the top-level Pixel Data and applies the size limit from
 * Rows, Columns and frames. For an encapsulated syntax it walks the JPEG fragments and has the
 * library decode to explicit VR little endian. It then checks the image description against the
 * element's length and copies the samples into the store, shifting, masking and sign-extending
 * them on the way. Finally it deletes the element and interleaves planar RGB. writePixelModule
 * writes the attributes that describe what the store now holds: values from bit 0,
 * pixel-interleaved.
 */
#include "dicom_toolkit/internal/Dcmtk.h"

#include "core/StationError.h"

#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <cstdint>
#include <cstring>

namespace station::toolkit {

namespace {

// Every refusal here is a ToolkitError that names the file.
[[noreturn]] void unsupported(const QString& name, const QString& reason)
{
    throw StationError(StationError::ToolkitError, QStringLiteral("The pixels of %1 cannot be read: %2").arg(name, reason));
}

// Turns planar frames (all red, then all green, then all blue) into interleaved ones, in place,
// one frame at a time. Example: a frame of 2 pixels R0 R1 G0 G1 B0 B1 becomes R0 G0 B0 R1 G1 B1.
template <class T>
void interleavePlanes(T* data, int pixelsPerFrame, int frames)
{
    // The scratch buffer holds one frame and is reused for every frame.
    std::vector<T> frame(std::size_t(pixelsPerFrame) * 3);
    for (int f = 0; f < frames; ++f) {
        T* planes = data + std::size_t(f) * pixelsPerFrame * 3;
        for (int i = 0; i < pixelsPerFrame; ++i)
            for (int c = 0; c < 3; ++c)
                frame[std::size_t(i) * 3 + c] = planes[std::size_t(c) * pixelsPerFrame + i];
        std::memcpy(planes, frame.data(), frame.size() * sizeof(T));
    }
}

// One tight loop per case, so that the compiler vectorises it: a whole
// detector image passes through here on every read.
template <class T>
void normalise(T* target, const T* source, std::size_t count, int shift, int stored, bool isSigned)
{
    // The caller clamps stored to at most allocated (8 or 16), so the shift never overflows:
    // stored 12 gives 0x0FFF. Source and target may be the same buffer, because each sample is
    // read before its own slot is written.
    const unsigned mask = (1u << stored) - 1u;
    if (!isSigned) {
        for (std::size_t i = 0; i < count; ++i)
            target[i] = T((unsigned(source[i]) >> shift) & mask);
        return;
    }
    // Sign extension of a stored-bit field: (v ^ sign) - sign.
    const unsigned sign = 1u << (stored - 1);
    for (std::size_t i = 0; i < count; ++i)
        target[i] = T((((unsigned(source[i]) >> shift) & mask) ^ sign) - sign);
}

// The JPEG family of transfer syntaxes, JPEG-LS included.
bool isJpeg(const DcmXfer& xfer, bool& jpegLs)
{
    const E_TransferSyntax syntax = xfer.getXfer();
    // The JPEG-LS flag is passed on as checkJpegFragment's lossless argument.
    jpegLs = syntax == EXS_JPEGLSLossless || syntax == EXS_JPEGLSLossy;
    return jpegLs || (xfer.isEncapsulated() && (xfer.getJPEGProcess8Bit() != 0 || xfer.getJPEGProcess12Bit() != 0));
}

// Every fragment that starts a JPEG stream is walked before DCMTK decodes it.
void checkJpegFragments(DcmElement& element, const DcmXfer& xfer, const QString& name)
{
    bool jpegLs = false;
    if (!isJpeg(xfer, jpegLs))
        return;
    DcmPixelSequence* sequence = nullptr;
    // Item 0 of a pixel sequence is the offset table, so fewer than two items means there is no
    // fragment. The fragments are walked from index 1.
    if (static_cast<DcmPixelData&>(element).getEncapsulatedRepresentation(xfer.getXfer(), nullptr, sequence).bad()
        || sequence == nullptr || sequence->card() < 2)
        unsupported(name, QStringLiteral("the compressed pixel data has no fragments"));
    for (unsigned long i = 1; i < sequence->card(); ++i) {
        DcmPixelItem* item = nullptr;
        Uint8* bytes = nullptr;
        if (sequence->getItem(item, i).bad() || item == nullptr || item->getUint8Array(bytes).bad())
            unsupported(name, QStringLiteral("fragment %1 cannot be read").arg(i));
        const Uint32 length = item->getLength();
        // The first fragment always starts a stream; later ones when they begin with a start-of-image marker.
        if (i == 1 || (bytes != nullptr && length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8))
            checkJpegFragment(bytes, bytes == nullptr ? 0 : length, jpegLs, name);
    }
}

}  // namespace

PixelStore takePixels(DcmDataset& dataset, const QString& name, qint64 maxPixels)
{
    // OFFalse keeps the search at the top level, so pixel data inside sequence items is not taken.
    // A data set without it gives an empty store.
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr)
        return {};
    // The syntax the data set was read in decides whether decoding is needed.
    const DcmXfer original(dataset.getOriginalXfer());
    {
        // Sized before anything is decoded or loaded.
        Uint16 rows = 0, columns = 0;
        Sint32 frames = 1;
        dataset.findAndGetUint16(DCM_Rows, rows);
        dataset.findAndGetUint16(DCM_Columns, columns);
        if (dataset.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
            frames = 1;
        // Checked in 64 bits before decoding. Example: 512 x 512 x 100 frames = 26,214,400 pixels,
        // which is refused when the limit is 20,000,000. Samples per pixel are not part of this
        // count.
        if (maxPixels > 0 && qint64(rows) * columns * frames > maxPixels)
            unsupported(name, QStringLiteral("%1 x %2 pixels in %3 frames are more than the limit of %4 pixels")
                                  .arg(columns).arg(rows).arg(frames).arg(maxPixels));
    }
    if (original.isEncapsulated()) {
        checkJpegFragments(*element, original, name);
        // Decoding uses the decoders that ensureDcmtkReady registered. canWriteXfer confirms that
        // the data set really is in the native form afterwards.
        const OFCondition decoded = dataset.chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
        if (decoded.bad() || !dataset.canWriteXfer(EXS_LittleEndianExplicit))
            unsupported(name, QStringLiteral("%1 cannot be decoded (%2)")
                                  .arg(QString::fromLatin1(original.getXferName()), conditionText(decoded)));
        // Looked up again, so that the code below reads the element as it is after decoding.
        element = nullptr;
        if (dataset.findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr)
            unsupported(name, QStringLiteral("the decoded pixel data is missing"));
    }
    // DCMTK zeroes the output of a failed lookup; absent attributes take their defaults here.
    auto get = [&dataset](const DcmTagKey& key, Uint16 fallback) {
        Uint16 value = 0;
        return dataset.findAndGetUint16(key, value).good() ? value : fallback;
    };
    const Uint16 rows = get(DCM_Rows, 0), columns = get(DCM_Columns, 0), samples = get(DCM_SamplesPerPixel, 1);
    const Uint16 allocated = get(DCM_BitsAllocated, 0), representation = get(DCM_PixelRepresentation, 0);
    const Uint16 planar = get(DCM_PlanarConfiguration, 0);
    Uint16 stored = get(DCM_BitsStored, allocated), highBit = get(DCM_HighBit, Uint16(stored - 1));
    Sint32 frames = 1;
    OFString photometric;
    if (dataset.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);

    if (rows == 0 || columns == 0)
        unsupported(name, QStringLiteral("Rows or Columns missing"));
    if (allocated != 8 && allocated != 16)
        unsupported(name, QStringLiteral("%1 bits allocated").arg(allocated));
    if (representation == 1 && allocated == 8)
        unsupported(name, QStringLiteral("signed 8-bit pixels"));
    const QString pi = QString::fromLatin1(photometric.c_str()).trimmed();
    // Photometric text is trimmed of its padding. Only 1-sample MONOCHROME1 or MONOCHROME2 and
    // 3-sample RGB pass.
    const bool grey = samples == 1 && (pi == QLatin1String("MONOCHROME1") || pi == QLatin1String("MONOCHROME2"));
    const bool rgb = samples == 3 && pi == QLatin1String("RGB");
    if (!grey && !rgb)
        unsupported(name, QStringLiteral("%1 samples with photometric interpretation \"%2\"").arg(samples).arg(pi));

    // The element must hold the image before memory is spent on it.
    const Uint32 length = element->getLength();
    // Example: 512 columns x 512 rows x 1 frame x 1 sample x 2 bytes = 524,288 bytes. A shorter
    // element is refused before the store is allocated.
    const std::uint64_t needed = std::uint64_t(columns) * rows * std::uint64_t(frames) * samples * (allocated / 8);
    if (length < needed)
        unsupported(name, QStringLiteral("the pixel data holds %1 bytes, %2 x %3 x %4 frames need %5")
                              .arg(length).arg(columns).arg(rows).arg(frames).arg(needed));
    // Example: allocated 16 with stored 0 or 20 becomes stored 16.
    if (stored == 0 || stored > allocated)
        stored = allocated;
    // High Bit must lie between stored - 1 and allocated - 1, or it falls back to stored - 1.
    // Example: allocated 16, stored 12, high bit 15 gives shift 4; high bit 11 gives shift 0.
    if (highBit + 1 < stored || highBit >= allocated)
        highBit = stored - 1;
    // Bits outside Bits Stored (old overlay planes) are dropped, values moved
    // down to bit 0 and signed values sign-extended while the samples are
    // copied, so that every user of the store sees plain numbers.
    const int shift = highBit + 1 - stored;
    // When the values already start at bit 0 and fill the whole sample, they are copied unchanged.
    const bool clean = stored == allocated && shift == 0;
    PixelStore store(columns, rows, frames, samples, allocated, representation == 1);
    // Not loaded means the parser left the value in the source. getPartialValue reads it straight
    // into the store, and it is then normalised in place.
    if (!element->valueLoaded()) {
        // Straight from the file's bytes into the store, cleaned in place.
        if (element->getPartialValue(store.data(), 0, Uint32(store.bytes())).bad())
            unsupported(name, QStringLiteral("the pixel data cannot be loaded"));
        // 16-bit samples are normalised through the words view, so that each whole sample is
        // shifted and masked.
        if (!clean && allocated == 16)
            normalise(store.words(), store.words(), store.sampleCount(), shift, stored, representation == 1);
        else if (!clean)
            normalise(store.data(), store.data(), store.sampleCount(), shift, stored, representation == 1);
    } else if (allocated == 16) {
        Uint16* words = nullptr;
        if (element->getUint16Array(words).bad() || words == nullptr)
            unsupported(name, QStringLiteral("the pixel data cannot be loaded"));
        if (clean)
            std::memcpy(store.data(), words, store.bytes());
        else
            normalise(store.words(), words, store.sampleCount(), shift, stored, representation == 1);
    } else {
        Uint8* bytes = nullptr;
        if (element->getUint8Array(bytes).bad() || bytes == nullptr)
            unsupported(name, QStringLiteral("the pixel data cannot be loaded"));
        if (clean)
            std::memcpy(store.data(), bytes, store.bytes());
        else
            normalise(store.data(), bytes, store.sampleCount(), shift, stored, representation == 1);
    }
    // From here the pixels live only in the store. writeDicomFile writes them from there.
    dataset.findAndDeleteElement(DCM_PixelData);

    // Planar Configuration matters only for 3 samples. The store always ends up interleaved, which
    // matches the 0 that writePixelModule writes.
    if (samples == 3 && planar == 1) {
        if (allocated == 16)
            interleavePlanes(store.words(), columns * rows, frames);
        else
            interleavePlanes(store.data(), columns * rows, frames);
    }
    // The clamped value is recorded. Since values now start at bit 0, High Bit is Bits Stored - 1
    // when the store is written back.
    store.setBitsStored(stored);
    return store;
}

void writePixelModule(DcmDataset& dataset, const PixelStore& pixels)
{
    dataset.putAndInsertUint16(DCM_Rows, Uint16(pixels.height()));
    dataset.putAndInsertUint16(DCM_Columns, Uint16(pixels.width()));
    dataset.putAndInsertUint16(DCM_SamplesPerPixel, Uint16(pixels.samples()));
    dataset.putAndInsertUint16(DCM_BitsAllocated, Uint16(pixels.bitsAllocated()));
    dataset.putAndInsertUint16(DCM_BitsStored, Uint16(pixels.bitsStored()));
    // takePixels moved every value down to bit 0, so High Bit follows from Bits Stored alone.
    dataset.putAndInsertUint16(DCM_HighBit, Uint16(pixels.bitsStored() - 1));
    dataset.putAndInsertUint16(DCM_PixelRepresentation, pixels.isSigned() ? 1 : 0);
    if (pixels.samples() == 3) {
        dataset.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
        dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    } else {
        OFString photometric;
        dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
        // MONOCHROME1 is kept. Any other value for one sample becomes MONOCHROME2.
        if (photometric != "MONOCHROME1")
            dataset.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        dataset.findAndDeleteElement(DCM_PlanarConfiguration);
    }
    // Written when there are several frames, or to update a count already present. A single-frame
    // image without the attribute stays without it.
    if (pixels.frames() > 1 || dataset.tagExists(DCM_NumberOfFrames))
        dataset.putAndInsertString(DCM_NumberOfFrames, QByteArray::number(pixels.frames()).constData());
}

}  // namespace station::toolkit
