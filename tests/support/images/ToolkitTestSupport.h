#pragma once

#include "support/images/PictureFiles.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace station::test {

// Runs a program of the dcmtk/dicom3tools packages; its standard output and
// error together, and its exit code.
struct ToolRun {
    int exitCode = -1;
    QString output;
};
ToolRun runTool(const QString& program, const QStringList& arguments);

// The pixel data of a DICOM file as dcmdump extracts it (+W), little endian.
QByteArray dcmdumpPixelData(const QString& dicomFile, const QString& workFolder);

// Samples of an image's first frame in the same layout as Samples.
Samples imageSamples(const ToolkitImage& image);

}  // namespace station::test
