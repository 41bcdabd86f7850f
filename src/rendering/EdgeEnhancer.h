#pragma once

#include <QRect>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace station {

// Display-time edge enhancement: an unsharp mask on the rendered 8-bit
// raster, value + strength x (value - mean of the (2r + 1) x (2r + 1) box
// around it). Working on the visible raster instead of the whole image keeps
// its cost to the panel's pixels. The box never reaches outside the image's
// area of the raster (edges repeat), so the black around a small image does
// not leave a bright rim. Running sums make the cost independent of the box.
class EdgeEnhancer {
public:
    EdgeEnhancer(double strength, int radius);

    bool isActive() const { return radius_ > 0 && strength_ != 0; }
    int radius() const { return radius_; }

    // Box radius on the raster for a kernel length in image pixels seen at
    // this zoom; 0 (off) for a length below 2. Never below 1 otherwise, so
    // that a reduced view still shows the enhancement.
    static int radiusFor(int edgeLength, double zoom);

    // Enhances rows [rowBegin, rowEnd) of the raster (channels interleaved,
    // 1 or 3) inside area; pixels outside area are passed on unchanged. Every
    // finished row goes to deliver(y, row) and is valid only during that call.
    // Independent bands may run at the same time.
    void run(const quint8* raster, qsizetype bytesPerLine, int width, int channels, const QRect& area, int rowBegin,
             int rowEnd, const std::function<void(int, const quint8*)>& deliver) const;

private:
    int radius_;
    float strength_;
};

}  // namespace station
