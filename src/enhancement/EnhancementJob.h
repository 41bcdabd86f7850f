#pragma once

#include <QByteArray>
#include <QString>

namespace station {

// The job file "edge.def" that hands one enhancement to the enhancement
// program: text lines ended by CR LF, numbers in decimal with a blank in the
// sign place (readers trim them).
//   1  input file: the DICOM copy, or a detector RAW file (16-bit little
//      endian, or 8-bit, samples of line 3 x line 4 pixels, no header)
//   2  output file: where the result appears (the inbox)
//   3  image width in pixels
//   4  image height in pixels
//   5  parameters: the body part's ".par" file, followed by "/" and the
//      strength's ".gop" file name, which lies beside the job file; or the
//      ".par" file alone
//   6  (optional) the DICOM copy whose attributes a RAW input's result takes
class EnhancementJob {
public:
    static QString fileName() { return QStringLiteral("edge.def"); }

    QString inputPath;
    QString outputPath;
    int width = 0;
    int height = 0;
    QString parameterPath;
    QString attributeSource;

    QByteArray text() const;
    // Written under a temporary name and renamed. Throws StationError.
    void write(const QString& path) const;
    // Throws StationError: 53 for a missing file, 13 for a malformed one
    // (fewer than five lines, an empty path, a size that is not a positive
    // number up to 65535).
    static EnhancementJob read(const QString& path);

    // Line 5 taken apart: the ".par" file, and the ".gop" file beside the
    // job file in jobFolder ("" when line 5 names none). Throws StationError
    // 13 when line 5 names no ".par" file.
    QString parameterFile() const;
    QString globalFile(const QString& jobFolder) const;

    // " 3000" for 3000, "-2" for -2.
    static QString numberText(int value);
};

}  // namespace station
