/*
 * Decodes a JPEG picture from a ByteSource through libjpeg into one 8-bit grey or RGB PixelStore,
 * fed in 64 KiB blocks by a custom source manager. libjpeg reports fatal errors by longjmp, so
 * decodeInto holds only C-style locals, while decodeJpeg owns everything with a destructor and
 * turns a false result into a StationError. Any data warning marks the picture damaged and refuses
 * it, and a progress hook caps progressive scans. A JFIF density above screen resolution becomes
 * the pixel spacing.
 */
#include "dicom_toolkit/internal/PictureDecoder.h"

#include "core/StationError.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace station::toolkit {

namespace {

const QString What = QStringLiteral("JPEG picture");

// Progressive files may repeat scans without limit; real encoders use a few dozen.
constexpr int MaxScans = 500;

// base must stay the first member: libjpeg hands callbacks a pointer to it, and they cast that
// back to the whole ErrorManager.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
    bool damaged = false;
};

// error_exit must not return to libjpeg, so the formatted text is kept and control jumps back to
// the setjmp in decodeInto.
void onError(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Negative levels are warnings; only the first warning's text is kept, so the message names the
// earliest problem.
void onMessage(j_common_ptr cinfo, int level)
{
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level >= 0)
        return;  // trace output
    // Warnings about the data itself mean libjpeg would fill the rest with
    // grey; such a picture is refused instead of imported half blank.
    const int code = cinfo->err->msg_code;
    // These two codes pass without marking the picture damaged; every other warning, including the
    // JWRN_JPEG_EOF that fillInput raises, refuses the picture.
    if (code == JWRN_ADOBE_XFORM || code == JWRN_JFIF_MAJOR)
        return;
    if (!e->damaged) {
        e->damaged = true;
        (*cinfo->err->format_message)(cinfo, e->message);
    }
}

// libjpeg calls this between passes; input_scan_number counts the scans read so far, and scan 501
// aborts the decode through the same jump as a fatal error.
void onProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MaxScans) {
        auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(e->message, sizeof e->message, "more than %d scans", MaxScans);
        std::longjmp(e->jump, 1);
    }
}

// libjpeg reads the picture from the source in blocks, never whole.
struct SourceReader {
    // manager must stay the first member, because cinfo->src points to it and the callbacks cast
    // it back to SourceReader.
    jpeg_source_mgr manager;
    const ByteSource* source = nullptr;
    // Offset in the source of the next byte to fetch; bytes already in buffer are not counted.
    qint64 position = 0;
    // Set when the source throws, so decodeJpeg reports an unreadable file instead of libjpeg's
    // message.
    bool failed = false;
    // The 64 KiB buffer makes the struct large; decodeJpeg allocates it on the heap.
    JOCTET buffer[65536];
};

void initSource(j_decompress_ptr) {}

// A read that throws or returns nothing still gives libjpeg two bytes, FF D9, so it stops at a
// clean end of image instead of asking again.
boolean fillInput(j_decompress_ptr cinfo)
{
    auto* r = reinterpret_cast<SourceReader*>(cinfo->src);
    qint64 n = 0;
    try {
        n = r->source->read(r->position, r->buffer, qint64(sizeof r->buffer));
    } catch (const StationError&) {
        r->failed = true;
    }
    if (n <= 0) {
        // The data ends early: an end-of-image marker lets libjpeg finish and warn.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        r->buffer[0] = 0xFF;
        r->buffer[1] = JPEG_EOI;
        n = 2;
    } else {
        r->position += n;
    }
    r->manager.next_input_byte = r->buffer;
    r->manager.bytes_in_buffer = std::size_t(n);
    return TRUE;
}

// A skip within the buffer only moves the pointer. A longer one drops the buffer and moves
// position past the rest: with 30 bytes buffered, skipping 100 adds 70 to position, and the next
// fillInput reads from there.
void skipInput(j_decompress_ptr cinfo, long count)
{
    auto* r = reinterpret_cast<SourceReader*>(cinfo->src);
    if (count <= 0)
        return;
    if (std::size_t(count) <= r->manager.bytes_in_buffer) {
        r->manager.next_input_byte += count;
        r->manager.bytes_in_buffer -= std::size_t(count);
        return;
    }
    r->position += count - qint64(r->manager.bytes_in_buffer);
    r->manager.bytes_in_buffer = 0;
    r->manager.next_input_byte = r->buffer;
}

void termSource(j_decompress_ptr) {}

struct Header {
    int width = 0, height = 0, components = 0;
    double xPerMm = 0, yPerMm = 0;
};

// Plain C-style so that longjmp never skips a C++ destructor: everything
// with one lives in the caller.
bool decodeInto(SourceReader& reader, qint64 maxPixels, ErrorManager& errors, Picture& result,
                std::vector<JSAMPROW>& rows)
{
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    // Both error paths land here with the decompress object half used; it is destroyed so its
    // memory is freed.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = onProgress;
    cinfo.progress = &progress;
    reader.manager.init_source = initSource;
    reader.manager.fill_input_buffer = fillInput;
    reader.manager.skip_input_data = skipInput;
    reader.manager.resync_to_restart = jpeg_resync_to_restart;
    reader.manager.term_source = termSource;
    reader.manager.bytes_in_buffer = 0;
    reader.manager.next_input_byte = nullptr;
    cinfo.src = &reader.manager;
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(errors.message, sizeof errors.message, "no image in the file");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // CMYK and YCCK are refused here, so decoding only ever produces one or three samples.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        std::snprintf(errors.message, sizeof errors.message, "CMYK pictures are not supported");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool grey = cinfo.num_components == 1;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    cinfo.dct_method = JDCT_ISLOW;
    Header h{int(cinfo.image_width), int(cinfo.image_height), grey ? 1 : 3, 0, 0};
    // Unit 1 is dots per inch and 2 dots per centimetre: 300 dpi gives 300 / 25.4 ≈ 11.81 pixels
    // per mm, a spacing of about 0.0847 mm.
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0
        && (cinfo.density_unit == 1 || cinfo.density_unit == 2)) {
        const double perMm = cinfo.density_unit == 1 ? 1.0 / 25.4 : 0.1;
        h.xPerMm = cinfo.X_density * perMm;
        h.yPerMm = cinfo.Y_density * perMm;
    }
    // Throws on absurd sizes: destroy first, as the exception leaves this frame.
    try {
        // The encoded size is the whole source, so the bomb check compares against the file
        // length.
        picture::checkSize(h.width, h.height, h.components, 1, reader.source->size(), maxPixels);
        result.pixels = PixelStore(h.width, h.height, 1, h.components, 8);
        rows.resize(std::size_t(h.height));
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    // Row pointers address the store's rows directly, so libjpeg writes into the final buffer
    // without a copy.
    for (int y = 0; y < h.height; ++y)
        rows[std::size_t(y)] = result.pixels.data() + std::size_t(y) * result.pixels.rowBytes();
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION before = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, rows.data() + before, cinfo.output_height - before);
        // A call that adds no line would loop for good, so the loop stops and the picture counts
        // as incomplete.
        if (cinfo.output_scanline == before)
            break;
    }
    const bool complete = cinfo.output_scanline == cinfo.output_height;
    if (complete)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // A short picture without any warning still needs a reason; a warning's text already names
    // one.
    if (!complete && !errors.damaged)
        std::snprintf(errors.message, sizeof errors.message, "the data ends early");
    result.columnSpacing = picture::spacingFromPixelsPerMm(h.xPerMm);
    result.rowSpacing = picture::spacingFromPixelsPerMm(h.yPerMm);
    // Spacing is kept only when both axes qualify: 300 by 72 dpi gives none at all.
    if (result.columnSpacing == 0 || result.rowSpacing == 0)
        result.columnSpacing = result.rowSpacing = 0;
    return complete && !errors.damaged;
}

}  // namespace

// Objects with destructors live here, outside the frame that setjmp and longjmp cross.
Picture decodeJpeg(const ByteSource& data, qint64 maxPixels)
{
    ErrorManager errors;
    Picture result;
    std::vector<JSAMPROW> rows;
    auto reader = std::make_unique<SourceReader>();
    reader->source = &data;
    if (!decodeInto(*reader, maxPixels, errors, result, rows))
        picture::fail(What, reader->failed ? QStringLiteral("the file cannot be read") : QString::fromLocal8Bit(errors.message));
    return result;
}

}  // namespace station::toolkit
