#pragma once

#include "dicom_toolkit/ToolkitImage.h"

#include <functional>

namespace station::test {

// A one-frame grey image whose pixel (x, y) holds value(x, y): 16 bits
// allocated, bitsStored of them used; 8 bits allocated when bitsStored is 8
// or less. No attributes beyond the pixel module.
ToolkitImage greyImage(int width, int height, const std::function<int(int x, int y)>& value, int bitsStored = 12);

// The same with one value everywhere.
ToolkitImage flatGreyImage(int width, int height, int value, int bitsStored = 12);

}  // namespace station::test
