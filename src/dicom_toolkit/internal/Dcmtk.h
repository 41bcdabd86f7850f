#pragma once

// The DCMTK side of the toolkit: only files of this folder include it.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>

#include "dicom_toolkit/internal/ByteSource.h"
#include "dicom_toolkit/internal/PixelStore.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace station::toolkit {

// Checks the data dictionary and registers the decoders of compressed pixel
// data, once. Throws StationError when the dictionary is missing.
void ensureDcmtkReady();

QString conditionText(const OFCondition& condition);

// DCMTK prints its log on stderr from the information level up; the station
// keeps only warnings and errors there (its DicomLog shows the rest).
void quietConsoleLog();

// Parses a DICOM file (with or without meta header). Safe on hostile data:
// DCMTK recurses once per nesting level, so data that could nest deeply is
// parsed on a thread whose stack fits it, and anything nested deeper than
// MaxNesting levels is refused. Every value is loaded but the top-level pixel
// data, which takePixels reads from the source. Throws StationError.
std::unique_ptr<DcmFileFormat> parseDicom(const ByteSourcePtr& data, const QString& name);
constexpr int MaxNesting = 64;

// Moves the pixel data of a parsed data set into a store (decoding
// compressed transfer syntaxes) and removes the element. An image without
// pixel data gives an empty store. More than maxPixels pixels (width x height
// x frames; 0: no limit beyond the store's) are refused before anything is
// decoded. Throws StationError.
PixelStore takePixels(DcmDataset& dataset, const QString& name, qint64 maxPixels = 0);

// Refuses JPEG data that the DICOM library's decoders mishandle (a marker
// they never step over, a frame header that is missing or cut off), before
// they see it. Throws StationError.
void checkJpegFragment(const Uint8* data, std::size_t length, bool lossless, const QString& name);

// Writes Rows, Columns, samples, photometric and bit depth for a store.
void writePixelModule(DcmDataset& dataset, const PixelStore& pixels);

// Writes the file with meta header: pixel data from the store (which the data
// set does not hold), through AtomicFile. Throws StationError.
void writeDicomFile(DcmFileFormat& file, const PixelStore& pixels, const QString& path, const QString& transferSyntax);

// Writes a received data set, pixel data included, as a part-10 file in the
// transfer syntax it arrived in, with a meta header naming the sending AE,
// through AtomicFile. The data set stays the caller's. Throws StationError.
void writeReceivedFile(DcmDataset& dataset, const QString& path, const QString& sourceAeTitle);

}  // namespace station::toolkit

namespace station::toolkit {

// Attribute values as text: numbers and multiple values as DCMTK prints them
// ("\" between values), strings without padding, decoded by the data set's
// Specific Character Set. Absent attributes and sequences give "".
QString attributeText(DcmItem& item, const DcmTagKey& key, DcmItem* characterSetHolder = nullptr);

// Adds or replaces an attribute with the dictionary's VR (LO for private and
// unknown ones). Text that the data set's character set cannot hold switches
// it to ISO_IR 100 or ISO_IR 192 (converting the values already there).
// Throws StationError (13) when the text does not fit the VR.
void setAttributeText(DcmDataset& dataset, const DcmTagKey& key, const QString& value);
// The same into an item of one of the data set's sequences.
void setItemText(DcmDataset& dataset, DcmItem& item, const DcmTagKey& key, const QString& value);

// The dictionary name in words ("Window Center", "Pixel Data").
QString tagDescription(const DcmTagKey& key);

// Character sets the text conversion reads directly; others are converted to
// UTF-8 when the file is read.
bool isDirectCharacterSet(const OFString& specificCharacterSet);

}  // namespace station::toolkit
