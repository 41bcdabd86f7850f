/*
 * Writes the detector's pixels as one uncompressed 16-bit grey TIFF whose resolution tags carry
 * the pixel pitch. The image goes to "<path>.partial" first, that file is fsynced, and only then
 * is it renamed onto the target and the target's folder is fsynced. Every failure before the
 * rename removes the partial file and fills the error text.
 */
#include "TiffOutput.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

namespace acquire_sim {

namespace {

// Opens the path with the given flags and fsyncs it; false when it cannot be opened or fsync
// fails. The descriptor is closed either way.
bool syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The folder to sync after the rename: "out/knee.tif" gives "out", "/knee.tif" gives "/", and a
// bare "knee.tif" gives ".".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

// Precondition: pixels holds width * height values, row by row, since each scanline is read at y *
// width.
bool writeDetectorTiff(const std::string& path, const std::vector<std::uint16_t>& pixels, int width, int height,
                       double pitchMm, std::string& error)
{
    const std::string partial = path + ".partial";
    TIFF* tif = TIFFOpen(partial.c_str(), "w");
    if (!tif) {
        error = "cannot create " + partial + ": " + std::strerror(errno);
        return false;
    }
    // TIFF has no millimetre unit, so the pitch becomes pixels per centimetre: 0.15 mm gives 10 /
    // 0.15 = 66.7.
    const float pixelsPerCm = float(10.0 / pitchMm);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, pixelsPerCm);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, pixelsPerCm);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "acquire-sim");
    TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, "Simulated flat-panel exposure of a knee phantom, 14 bits");
    bool ok = true;
    // Writing stops at the first row that fails; the directory is written only when all rows
    // succeeded.
    for (int y = 0; y < height && ok; ++y)
        ok = TIFFWriteScanline(tif, const_cast<std::uint16_t*>(pixels.data() + std::size_t(y) * width), uint32_t(y), 0) == 1;
    ok = ok && TIFFWriteDirectory(tif) == 1;
    TIFFClose(tif);
    // The TIFF is closed before the sync so that libtiff's buffered data has reached the file that
    // gets flushed.
    if (!ok || !syncPath(partial, O_RDONLY)) {
        error = "cannot write " + partial;
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + partial + " to " + path + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    // The folder sync makes the rename itself durable; its outcome does not change the return
    // value, as the image is already complete under its final name.
    syncPath(folderOf(path), O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace acquire_sim
