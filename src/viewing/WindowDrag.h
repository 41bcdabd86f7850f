#pragma once

#include "dicom_toolkit/ToolkitImage.h"

#include <optional>

namespace station {

// The right-button window drag: moving right widens the window, moving up
// raises the level, by WindowSensitivity grey values per screen pixel. The
// sensitivity follows the image's grey-value range and is kept while the same
// image is dragged again.
class WindowDrag {
public:
    // Grey values per pixel of mouse movement for a grey-value range: above
    // 10000 a half per thousand, above 1000 one per thousand (both rounded,
    // halves to even), else 1.
    static int sensitivityFor(int range);
    // The range an image is dragged over: the detector range (0019,0025)
    // when the image carries it, else its largest pixel value.
    static int rangeOf(const ToolkitImage& image);

    // Right button down at (x, y) on image: the drag starts from its window.
    void begin(const ToolkitImage& image, int x, int y);
    // Button held at (x, y): the new width and level, written into the
    // image. A drag never takes the width through 0: that would turn an
    // image upside down in grey (inverted) halfway through a gesture.
    ToolkitImage::Window move(int x, int y);
    // Button released: fine rendering again. The image is forgotten, the
    // sensitivity is not.
    void end();

    bool dragging() const { return dragging_; }
    const std::optional<ToolkitImage>& image() const { return image_; }
    // Forgets the image (the common end-of-gesture reset).
    void forget();
    // Forgets the sensitivity too (the viewer let go of its images).
    void clear();

    int WindowSensitivity = 1;
    int WindowBaseWidth = 0;
    int WindowBaseLevel = 0;

private:
    std::optional<ToolkitImage> image_;
    std::optional<ToolkitImage> sensitivityImage_;
    bool dragging_ = false;
};

}  // namespace station
