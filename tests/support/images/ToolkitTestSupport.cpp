/*
 * Helpers that run external DICOM tools and read image samples for comparison in tests. runTool
 * starts a program and collects its merged output. dcmdumpPixelData uses it to have dcmdump write
 * the pixel data into a folder, then reads back the single raw file. imageSamples copies a toolkit
 * image's first frame into a flat Samples list.
 */
#include "support/images/ToolkitTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace station::test {

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    // After 60 s without finishing, the run keeps exitCode -1 and an empty output.
    if (!process.waitForFinished(60000))
        return run;
    // A crash also reports -1, so only a normal exit yields the program's own code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

QByteArray dcmdumpPixelData(const QString& dicomFile, const QString& workFolder)
{
    QDir().mkpath(workFolder);
    const ToolRun run = runTool(QStringLiteral("dcmdump"), {QStringLiteral("+W"), workFolder, dicomFile});
    if (run.exitCode != 0)
        return {};
    // Exactly one .raw file must be present, so a folder still holding files from an earlier run
    // gives an empty result.
    const QStringList raw = QDir(workFolder).entryList({QStringLiteral("*.raw")}, QDir::Files);
    if (raw.size() != 1)
        return {};
    QFile file(QDir(workFolder).filePath(raw.first()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Samples imageSamples(const ToolkitImage& image)
{
    const ToolkitPixels p = image.pixels();
    Samples s{p.width, p.height, p.samplesPerPixel, {}};
    const std::size_t n = std::size_t(p.width) * p.height * p.samplesPerPixel;
    s.values.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        s.values[i] = p.bitsAllocated > 8 ? p.frame16()[i] : p.frame8()[i];
    return s;
}

}  // namespace station::test
