#pragma once

#include "dicom_toolkit/DicomPeer.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QString>
#include <QStringList>

namespace station::test {

// A secondary capture image with a 12-bit pattern, a new instance UID and a patient.
ToolkitImage networkImage(int width = 128, int height = 96);

// The image as a file in one of three transfer syntaxes: "implicit",
// "explicit" or "jpegls" (JPEG-LS lossless, made with DCMTK's dcmcjpls).
// Returns false when the file could not be made.
bool writeImageFile(ToolkitImage image, const QString& path, const QString& syntax);

// A loopback peer with the station's usual titles.
DicomPeer loopbackPeer(int port, const QString& called = QStringLiteral("ARCHIVE"));

// Every file below folder (recursively), relative to it, sorted.
QStringList filesBelow(const QString& folder);

// The transfer syntax UID a part-10 file was written in (its meta header).
QString fileTransferSyntax(const QString& path);

// Whether two images have the same pixels (format and values).
bool samePixels(const ToolkitImage& a, const ToolkitImage& b);

}  // namespace station::test
