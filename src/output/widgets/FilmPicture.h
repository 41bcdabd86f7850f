#pragma once

#include "dicom_toolkit/ToolkitImage.h"

namespace station {

// What goes onto the film: the film image as displayed, 8 bits a sample,
// with its visible labels burnt in where the preview shows them.
class FilmPicture {
public:
    static ToolkitImage compose(const ToolkitImage& film);
};

}  // namespace station
