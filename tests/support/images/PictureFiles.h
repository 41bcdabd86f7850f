#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Picture files made by the tests themselves, with libtiff, libjpeg and a
// plain BMP writer, from known samples.
namespace station::test {

struct Samples {
    int width = 0;
    int height = 0;
    int channels = 1;  // 1 grey, 3 RGB (interleaved)
    std::vector<std::uint16_t> values;

    std::uint16_t at(int x, int y, int c = 0) const { return values[(std::size_t(y) * width + x) * channels + c]; }
};

// A gradient with a fine checker on top, deterministic, spanning 0..maxValue.
Samples patternSamples(int width, int height, int channels, int maxValue);

struct TiffOptions {
    int bits = 8;
    bool minIsWhite = false;
    bool tiled = false;
    int compression = 1;  // 1 none, 5 LZW, 8 Deflate
    double dotsPerInch = 0;
    bool alpha = false;  // an opaque alpha sample after the grey or colour ones
};
bool writeTiff(const QString& path, const Samples& samples, const TiffOptions& options);
// Grey 16-bit pages; page n holds the samples plus n.
bool writeMultiPageTiff(const QString& path, const Samples& samples, int pages);

// 8-bit grey with a grey palette, or 24-bit colour.
bool writeBmp(const QString& path, const Samples& samples, bool topDown = false);

bool writeJpeg(const QString& path, const Samples& samples, int quality);
// What libjpeg decodes from a file: the reference for JPEG imports.
Samples readJpeg(const QString& path);

}  // namespace station::test
