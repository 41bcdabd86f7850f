#include "dicom_toolkit/internal/Dcmtk.h"

#include "core/StationError.h"
#include "dicom_toolkit/internal/MemoryStream.h"


#include <QThread>

#include <algorithm>
#include <cstring>
#include <exception>

namespace station::toolkit {

namespace {

// Every nesting level needs an item of its own, so the number of item tags
// in the bytes bounds the depth DCMTK can recurse to.
constexpr qsizetype InlineItems = 64;
constexpr qsizetype MaxItems = 400000;
// Measured: DCMTK 3.6.7 uses about 1 KiB of stack a level; twice that is kept.
constexpr qsizetype StackPerItem = 2048;

qsizetype countItemTags(const ByteSource& source)
{
    qsizetype count = 0;
    // Read block by block; the last three bytes of a block are carried into
    // the next, so that a tag cut in two is counted once, where it ends.
    constexpr qint64 Block = qint64(1) << 20;
    QByteArray carry;
    for (qint64 offset = 0; offset < source.size(); offset += Block) {
        const QByteArray data = carry + source.read(offset, Block);
        if (data.size() == carry.size())
            break;
        const char* begin = data.constData();
        const char* end = begin + data.size();
        const qsizetype carried = carry.size();
        // Little endian (FE FF 00 E0) ends in 0xE0, big endian (FF FE E0 00) has it just before its end.
        for (const char* p = begin; p < end; ++p) {
            p = static_cast<const char*>(std::memchr(p, 0xE0, std::size_t(end - p)));
            if (!p)
                break;
            const qsizetype at = p - begin;
            if (at >= carried && at >= 3 && std::memcmp(p - 3, "\xFE\xFF\x00\xE0", 4) == 0)
                ++count;
            else if (at + 1 >= carried && at >= 2 && p + 1 < end && std::memcmp(p - 2, "\xFF\xFE\xE0\x00", 4) == 0)
                ++count;
        }
        carry = data.right(3);
    }
    return count;
}

int nestingDepth(DcmItem& item)
{
    int deepest = 0;
    for (unsigned long i = 0; i < item.card(); ++i) {
        DcmElement* element = item.getElement(i);
        if (!element || element->ident() != EVR_SQ)
            continue;
        auto* sequence = static_cast<DcmSequenceOfItems*>(element);
        for (unsigned long k = 0; k < sequence->card(); ++k)
            if (DcmItem* child = sequence->getItem(k)) {
                deepest = std::max(deepest, 1 + nestingDepth(*child));
                if (deepest > MaxNesting)
                    return deepest;
            }
    }
    return deepest;
}

[[noreturn]] void refuse(const QString& name, const QString& reason)
{
    throw StationError(StationError::ToolkitError,
                       QStringLiteral("%1 cannot be read as a DICOM file: %2").arg(name, reason));
}

// Values longer than MaxInlineValue are skipped while parsing (the memory
// stream hands out a factory for them): a length beyond the end of the data
// is refused before any memory is reserved for it. Values are loaded afterwards.
constexpr Uint32 MaxInlineValue = 4096;

OFCondition readFrom(DcmObject& object, const ByteSourcePtr& data)
{
    SourceStream stream(data, 0);
    object.transferInit();
    OFCondition result = object.read(stream, EXS_Unknown, EGL_noChange, MaxInlineValue);
    object.transferEnd();
    return result;
}

// Everything but the pixel data of the data set: that one stays where it is
// in the file's bytes until the image takes it (in one copy, instead of a
// copy into DCMTK's element and another out of it).
OFCondition loadAllButPixelData(DcmFileFormat& file)
{
    OFCondition result = file.getMetaInfo()->loadAllDataIntoMemory();
    DcmDataset& dataset = *file.getDataset();
    for (unsigned long i = 0; result.good() && i < dataset.card(); ++i) {
        DcmElement* element = dataset.getElement(i);
        if (element->getTag() != DCM_PixelData)
            result = element->loadAllDataIntoMemory();
    }
    return result;
}

std::unique_ptr<DcmFileFormat> parse(const ByteSourcePtr& data, const QString& name)
{
    {
        // Deflated data sets hide their structure from the count above.
        DcmMetaInfo meta;
        readFrom(meta, data);
        meta.loadAllDataIntoMemory();
        OFString syntax;
        if (meta.findAndGetOFString(DCM_TransferSyntaxUID, syntax).good()
            && DcmXfer(syntax.c_str()).getStreamCompression() != ESC_none)
            refuse(name, QStringLiteral("deflated transfer syntax is not supported"));
    }
    auto file = std::make_unique<DcmFileFormat>();
    OFCondition result = readFrom(*file, data);
    if (result.good())
        result = loadAllButPixelData(*file);
    if (result == EC_StreamNotifyClient)
        refuse(name, QStringLiteral("the file ends early"));
    if (result.bad())
        refuse(name, conditionText(result));
    if (nestingDepth(*file->getMetaInfo()) > MaxNesting || nestingDepth(*file->getDataset()) > MaxNesting) {
        file.reset();  // on this stack, which the depth fits
        refuse(name, QStringLiteral("sequences are nested too deeply"));
    }
    DcmDataset& dataset = *file->getDataset();
    if (file->getMetaInfo()->card() == 0 && !dataset.tagExists(DCM_SOPClassUID) && !dataset.tagExists(DCM_SOPInstanceUID))
        refuse(name, QStringLiteral("neither a meta header nor a SOP class or instance"));
    return file;
}

}  // namespace

std::unique_ptr<DcmFileFormat> parseDicom(const ByteSourcePtr& data, const QString& name)
{
    ensureDcmtkReady();
    if (data->size() < 8)
        refuse(name, QStringLiteral("the file is too short"));
    const qsizetype items = countItemTags(*data);
    if (items <= InlineItems)
        return parse(data, name);
    if (items > MaxItems)
        refuse(name, QStringLiteral("more than %1 items").arg(MaxItems));

    std::unique_ptr<DcmFileFormat> file;
    std::exception_ptr error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            file = parse(data, name);
        } catch (...) {
            error = std::current_exception();
        }
    }));
    worker->setStackSize(uint((1 << 20) + items * StackPerItem));
    worker->start();
    worker->wait();
    if (error)
        std::rethrow_exception(error);
    return file;
}

}  // namespace station::toolkit
