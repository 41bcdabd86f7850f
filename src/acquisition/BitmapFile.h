#pragma once

#include <QByteArray>
#include <QString>

namespace station {

// Writes a scanned image, a packed device-independent bitmap, as a Windows
// bitmap file.
class BitmapFile {
public:
    // Palette entries a bitmap header implies: its colours used, or all
    // 2^bits of a 1-, 4- or 8-bit bitmap that lists none.
    static qint64 paletteEntries(int bitCount, quint32 coloursUsed);

    // The 14-byte file header (type "BM", size, pixel data offset
    // 54 + 4 x palette entries) followed by the header, palette and rows the
    // bitmap's own header accounts for (rows padded to 4 bytes). The file is
    // written under a temporary name beside the target, flushed to the disk
    // and renamed, so a reader never sees half a file and an existing file
    // at path (read-only or hidden ones too) is replaced only by a complete
    // one. Throws StationError: an empty path or bitmap, a header whose sizes
    // overflow or exceed the bitmap, a file that cannot be written.
    static void SaveDibAsBmp(const QByteArray& dib, const QString& path);
};

}  // namespace station
