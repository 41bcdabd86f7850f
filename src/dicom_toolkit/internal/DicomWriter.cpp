/*
 * Writes part-10 files through AtomicFile. AtomicConsumer collects the library's output in blocks
 * of up to 1 MiB and stores a write exception instead of letting it cross the library's frames.
 * After the library returns, the exception is rethrown. writeDicomFile writes the data set and
 * either appends the Pixel Data element from the store afterwards or inserts it for the duration
 * of the write. writeReceivedFile borrows the caller's data set for the write. In both writers,
 * commit is reached only after the write, the final flush and the library's result have all
 * succeeded.
 */
#include "dicom_toolkit/internal/Dcmtk.h"

#include "core/StationError.h"
#include "core/AtomicFile.h"

#include <dcmtk/dcmdata/dcostrma.h>
#include <dcmtk/dcmdata/dcwcache.h>

#include <cstring>
#include <exception>
#include <vector>

namespace station::toolkit {

namespace {

// Hands DCMTK's output to an AtomicFile in large blocks and keeps the first
// failure, which is rethrown once DCMTK has returned.
class AtomicConsumer : public DcmConsumer {
public:
    explicit AtomicConsumer(AtomicFile& file) : file_(file) { buffer_.reserve(Capacity); }

    // good and status report a stored failure, so that the library's writer sees the stream as
    // failed.
    OFBool good() const override { return !error_; }
    OFCondition status() const override
    {
        return error_ ? makeOFCondition(OFM_dcmdata, 18, OF_error, "write failed") : EC_Normal;
    }
    OFBool isFlushed() const override { return buffer_.empty(); }
    // A fixed large capacity means the consumer never reports a lack of room.
    offile_off_t avail() const override { return error_ ? 0 : offile_off_t(0x7FFFFFFF); }

    offile_off_t write(const void* data, offile_off_t length) override
    {
        if (error_)
            return 0;
        // A write of a block or more first empties the buffer and then goes straight to the file,
        // so the bytes keep their order.
        if (std::size_t(length) >= Capacity) {
            flush();
            pass(data, std::size_t(length));
        } else {
            // Flushing before an overflow keeps the buffer within Capacity.
            if (buffer_.size() + std::size_t(length) > Capacity)
                flush();
            const char* p = static_cast<const char*>(data);
            buffer_.insert(buffer_.end(), p, p + length);
        }
        // Returning 0 after a failure tells the library that nothing was taken.
        return error_ ? 0 : length;
    }

    void flush() override
    {
        if (!buffer_.empty() && !error_)
            pass(buffer_.data(), buffer_.size());
        // Cleared even after a failure, so that isFlushed then reports true.
        buffer_.clear();
    }

    void rethrowFailure() const
    {
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    void pass(const void* data, std::size_t length)
    {
        try {
            // Any exception from AtomicFile is caught here and kept as error_. rethrowFailure
            // later throws it with its own type.
            file_.write(data, length);
        } catch (...) {
            error_ = std::current_exception();
        }
    }

    static constexpr std::size_t Capacity = 1 << 20;
    AtomicFile& file_;
    std::vector<char> buffer_;
    std::exception_ptr error_;
};

class AtomicStream : public DcmOutputStream {
public:
    explicit AtomicStream(DcmConsumer* consumer) : DcmOutputStream(consumer) {}
};

// An empty UID means implicit VR little endian. Every syntax other than the two little-endian ones
// is refused with InvalidCall.
E_TransferSyntax syntaxFrom(const QString& uid)
{
    const QString trimmed = uid.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("1.2.840.10008.1.2"))
        return EXS_LittleEndianImplicit;
    if (trimmed == QLatin1String("1.2.840.10008.1.2.1"))
        return EXS_LittleEndianExplicit;
    throw StationError(StationError::InvalidCall,
                       QStringLiteral("Transfer syntax %1 cannot be written; use implicit or explicit VR little endian")
                           .arg(uid));
}

}  // namespace

namespace {

// Anything the data set holds after the pixel data (or a group length of
// group 7FE0) has to be written in tag order by DCMTK itself.
bool pixelDataComesLast(DcmDataset& dataset)
{
    // A group length of group 7FE0 has to be computed by the library, so the library writes the
    // pixel element itself.
    if (dataset.tagExists(DcmTagKey(0x7FE0, 0x0000)))
        return false;
    const unsigned long count = dataset.card();
    // Elements are kept in tag order, so when the last one sorts before Pixel Data, nothing
    // follows it. An empty data set also counts as true.
    return count == 0 || dataset.getElement(count - 1)->getTag() < DCM_PixelData;
}

// The pixel data element of a native little-endian file, straight from the store.
void appendPixelData(AtomicConsumer& consumer, const PixelStore& pixels, E_TransferSyntax syntax)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel data is written in host byte order");
    const std::size_t bytes = pixels.bytes();
    // An odd byte count gets one zero pad byte: 3 x 3 pixels of 8 bits are 9 bytes, written with
    // length 10.
    const bool pad = bytes % 2 != 0;
    const quint32 length = quint32(bytes + (pad ? 1 : 0));
    // Tag (7FE0,0010) in little endian. In implicit VR, the 4-byte length follows at once (8 bytes
    // in all). In explicit VR, OB or OW and 2 reserved zero bytes come before it (12 bytes).
    unsigned char header[12] = {0xE0, 0x7F, 0x10, 0x00};
    std::size_t headerSize = 8;
    if (syntax == EXS_LittleEndianExplicit) {
        header[4] = 'O';
        header[5] = pixels.isWide() ? 'W' : 'B';
        header[6] = header[7] = 0;
        headerSize = 12;
    }
    std::memcpy(header + headerSize - 4, &length, 4);
    consumer.write(header, offile_off_t(headerSize));
    consumer.flush();
    consumer.write(pixels.data(), offile_off_t(bytes));
    if (pad)
        consumer.write("", 1);
}

}  // namespace

void writeDicomFile(DcmFileFormat& file, const PixelStore& pixels, const QString& path, const QString& transferSyntax)
{
    ensureDcmtkReady();
    const E_TransferSyntax syntax = syntaxFrom(transferSyntax);
    DcmDataset& dataset = *file.getDataset();
    // The pixel data lives in the store. Usually it is the last element and is
    // appended to what DCMTK writes without a copy; otherwise an element is
    // made for the duration of the write.
    const bool append = !pixels.isEmpty() && pixelDataComesLast(dataset);
    // Deletes Pixel Data on every exit, including exceptions, so the data set is left without the
    // element, as takePixels left it.
    struct PixelElement {
        DcmDataset& dataset;
        ~PixelElement() { dataset.findAndDeleteElement(DCM_PixelData); }
    } pixelElement{dataset};
    if (!pixels.isEmpty() && !append) {
        auto* element = new DcmPixelData(DCM_PixelData);
        const OFCondition put =
            pixels.isWide()
                ? element->putUint16Array(pixels.words(), unsigned(pixels.sampleCount()))
                : element->putUint8Array(pixels.data(), unsigned(pixels.sampleCount()));
        // On a successful insert the data set owns the element. When the insert fails it is
        // deleted here. OFTrue replaces any element already there.
        if (put.bad() || dataset.insert(element, OFTrue).bad()) {
            delete element;
            throw StationError(StationError::OutOfMemory, QStringLiteral("No memory for the pixel data of ") + path);
        }
        if (!pixels.isWide())
            element->setVR(EVR_OB);
    }

    AtomicFile target(path);
    AtomicConsumer consumer(target);
    OFCondition result;
    {
        AtomicStream stream(&consumer);
        DcmWriteCache cache;
        file.transferInit();
        // EGL_recalcGL recomputes group lengths and EWM_updateMeta updates the meta header for the
        // chosen syntax. The library's part is complete before any pixel bytes are appended.
        result = file.write(stream, syntax, EET_ExplicitLength, &cache, EGL_recalcGL, EPD_noChange, 0, 0, 0,
                            EWM_updateMeta);
        file.transferEnd();
        // Pushes the stream's remaining output into the consumer before the pixel element is
        // appended behind it.
        stream.flush();
    }
    if (result.good() && append)
        appendPixelData(consumer, pixels, syntax);
    consumer.flush();
    // A failure of the file itself is rethrown before the library's result is checked, so that I/O
    // error is what the caller sees.
    consumer.rethrowFailure();
    // EC_StreamNotifyClient means the library stopped before the end of the data set, so it counts
    // as a failure too.
    if (result.bad() || result == EC_StreamNotifyClient)
        throw StationError(StationError::ToolkitError,
                           QStringLiteral("%1 cannot be written: %2").arg(path, conditionText(result)));
    target.commit();
}

void writeReceivedFile(DcmDataset& dataset, const QString& path, const QString& sourceAeTitle)
{
    // A data set of unknown origin is written in explicit VR little endian.
    E_TransferSyntax syntax = dataset.getOriginalXfer();
    if (syntax == EXS_Unknown)
        syntax = EXS_LittleEndianExplicit;
    // The file format borrows the data set for the write and hands it back.
    DcmFileFormat file(&dataset, OFFalse);
    struct GiveBack {
        DcmFileFormat& file;
        ~GiveBack() { file.getAndRemoveDataset(); }
    } giveBack{file};
    if (!sourceAeTitle.isEmpty())
        file.getMetaInfo()->putAndInsertString(DCM_SourceApplicationEntityTitle, sourceAeTitle.toLatin1().constData());

    AtomicFile target(path);
    AtomicConsumer consumer(target);
    OFCondition result;
    {
        AtomicStream stream(&consumer);
        DcmWriteCache cache;
        file.transferInit();
        result = file.write(stream, syntax, EET_ExplicitLength, &cache, EGL_recalcGL, EPD_noChange, 0, 0, 0,
                            EWM_updateMeta);
        file.transferEnd();
        stream.flush();
    }
    consumer.flush();
    consumer.rethrowFailure();
    // As in writeDicomFile, nothing is committed unless the library's result was good and it wrote
    // to the end of the data set.
    if (result.bad() || result == EC_StreamNotifyClient)
        throw StationError(StationError::ToolkitError,
                           QStringLiteral("%1 cannot be written: %2").arg(path, conditionText(result)));
    target.commit();
}

}  // namespace station::toolkit
