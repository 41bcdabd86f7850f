#pragma once

#include "dicom_toolkit/internal/PixelStore.h"

#include <QByteArray>

namespace station::toolkit {

// Maps the first frame of a store to 8-bit display values: the window
// (DICOM's linear function; a negative width inverts, as does MONOCHROME1)
// after optional unsharp masking. Colour samples are passed through.
PixelStore renderForDisplay(const PixelStore& pixels, int windowWidth, int windowLevel, bool monochrome1,
                            double edgeStrength, int edgeLength);

// A baseline JFIF file of an 8-bit grey or RGB store; quality 1 to 100.
QByteArray encodeJpeg(const PixelStore& pixels8, int quality);

}  // namespace station::toolkit
