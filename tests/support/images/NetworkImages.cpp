/*
 * Helpers for the network tests: a small 12-bit image with fresh UIDs, writing it in a chosen
 * transfer syntax, and checks on folders, files and pixels. The JPEG-LS route and the transfer
 * syntax lookup go through DCMTK command line tools run by runTool, judging by their exit code or
 * output.
 */
#include "support/images/NetworkImages.h"

#include "support/images/PictureFiles.h"
#include "support/images/ToolkitTestSupport.h"
#include "dicom_toolkit/NewUID.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <cstring>

namespace station::test {

ToolkitImage networkImage(int width, int height)
{
    // Values span 0..4095, the 12-bit range the pixels below declare.
    const Samples s = patternSamples(width, height, 1, 4095);
    ToolkitImage image;
    image.setPixels({s.values.data(), width, height, 1, 1, 16, 12, false});
    image.setAttribute(0x0008, 0x0016, QStringLiteral("1.2.840.10008.5.1.4.1.1.7"));
    // Each call makes new instance, study and series UIDs, so repeated images stay distinct at a
    // peer.
    image.setInstanceUid(NewUID());
    image.setStudyUid(NewUID());
    image.setSeriesUid(NewUID());
    image.setAttribute(0x0008, 0x0060, QStringLiteral("OT"));
    image.setAttribute(0x0010, 0x0010, QStringLiteral("Muster^Hans"));
    image.setAttribute(0x0010, 0x0020, QStringLiteral("P-4711"));
    return image;
}

// Any syntax other than "implicit" or "explicit" takes the JPEG-LS route: an explicit little
// endian file ".plain" is written, converted by dcmcjpls, then removed, and the result is whether
// dcmcjpls exited with 0.
bool writeImageFile(ToolkitImage image, const QString& path, const QString& syntax)
{
    if (syntax == QLatin1String("implicit")) {
        image.writeDicom(path, ToolkitImage::implicitLittleEndian());
        return true;
    }
    if (syntax == QLatin1String("explicit")) {
        image.writeDicom(path, ToolkitImage::explicitLittleEndian());
        return true;
    }
    const QString plain = path + QStringLiteral(".plain");
    image.writeDicom(plain, ToolkitImage::explicitLittleEndian());
    const ToolRun run = runTool(QStringLiteral("dcmcjpls"), {plain, path});
    QFile::remove(plain);
    return run.exitCode == 0;
}

DicomPeer loopbackPeer(int port, const QString& called)
{
    return DicomPeer{QStringLiteral("127.0.0.1"), port, called, QStringLiteral("CORVANA")};
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and system files are included, and the sort makes the list comparable with a fixed
    // expectation.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString fileTransferSyntax(const QString& path)
{
    const ToolRun run = runTool(QStringLiteral("dcmdump"), {QStringLiteral("-Un"), QStringLiteral("+P"),
                                                             QStringLiteral("0002,0010"), path});
    // dcmdump prints only the transfer syntax element; the first "UI [digits and dots]" is
    // captured, and no match, as for a missing file, gives an empty string.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("UI \\[([0-9.]+)\\]")).match(run.output);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool samePixels(const ToolkitImage& a, const ToolkitImage& b)
{
    const ToolkitPixels p = a.pixels(), q = b.pixels();
    // The format fields are compared first, so memcmp only runs when they agree; bits stored and
    // signedness are not compared.
    return p.width == q.width && p.height == q.height && p.frames == q.frames
           && p.samplesPerPixel == q.samplesPerPixel && p.bitsAllocated == q.bitsAllocated
           && std::memcmp(p.data, q.data, p.frameBytes() * std::size_t(p.frames)) == 0;
}

}  // namespace station::test
