#include "dicom_toolkit/internal/Dcmtk.h"

#include "core/StationError.h"

namespace station::toolkit {

namespace {

[[noreturn]] void refuse(const QString& name, const QString& reason)
{
    throw StationError(StationError::ToolkitError,
                       QStringLiteral("The compressed pixels of %1 are refused: %2").arg(name, reason));
}

QString markerText(int marker) { return QStringLiteral("FF%1").arg(marker, 2, 16, QLatin1Char('0')).toUpper(); }

bool isFrameHeader(int marker, bool jpegLs)
{
    if (jpegLs)
        return marker == 0xF7;  // SOF55
    return (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

// DCMTK finds the bit depth of a JPEG stream by stepping from marker to
// marker up to the frame header, and never steps over a TEM marker (FF01):
// the decoder then loops for good. This walk follows the JPEG grammar up to
// the frame header and refuses everything that is not plainly a segment
// with a length (TEM, RSTn, a second SOI, EOI, reserved markers, stuffed
// bytes, a scan before the frame), so that what DCMTK sees always leads it
// to a frame header it can read.
void checkJpegFragment(const Uint8* data, std::size_t length, bool jpegLs, const QString& name)
{
    if (data == nullptr || length < 4 || data[0] != 0xFF || data[1] != 0xD8)
        refuse(name, QStringLiteral("the data does not start with a JPEG start-of-image marker"));
    std::size_t at = 2;
    for (;;) {
        if (at >= length)
            refuse(name, QStringLiteral("the data ends before the frame header"));
        if (data[at] != 0xFF)
            refuse(name, QStringLiteral("no marker at byte %1 before the frame header").arg(at));
        while (at < length && data[at] == 0xFF)
            ++at;  // fill bytes
        if (at >= length)
            refuse(name, QStringLiteral("the data ends before the frame header"));
        const int marker = data[at++];
        const bool standalone = marker <= 0xBF || (marker >= 0xD0 && marker <= 0xD9);
        if (standalone || marker == 0xDA)
            refuse(name, QStringLiteral("marker %1 before the frame header").arg(markerText(marker)));
        if (at + 2 > length)
            refuse(name, QStringLiteral("segment %1 is cut off").arg(markerText(marker)));
        const std::size_t segment = std::size_t(data[at]) << 8 | data[at + 1];
        if (segment < 2 || at + segment > length)
            refuse(name, QStringLiteral("segment %1 has the impossible length %2").arg(markerText(marker)).arg(segment));
        if (isFrameHeader(marker, jpegLs)) {
            const int precision = segment >= 8 ? data[at + 2] : 0;
            if (precision < 2 || precision > 16)
                refuse(name, QStringLiteral("the frame header gives %1 bits a sample").arg(precision));
            return;
        }
        at += segment;
    }
}

}  // namespace station::toolkit
