/*
 * Checks that TIFF, BMP and JPEG pictures are imported into a ToolkitImage correctly. The
 * round-trip test writes each kind of picture with the support writers or ImageMagick and imports
 * it. It checks the pixel attributes, writes DICOM, reads that back through ToolkitImageList and
 * compares the pixels and the dcmdump output with what the picture should yield. The other tests
 * decode hand-built run-length bitmaps, expect a 16-bit three-sample picture to be refused, turn a
 * stated resolution into pixel spacing, and expect damaged, empty, missing or unknown input to
 * throw StationError.
 */
#include "support/images/ToolkitTestSupport.h"
#include "core/StationError.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

// Returns an empty array when the file cannot be opened, so missing output shows up as a size
// mismatch.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sample values as dcmdump writes native pixel data: little endian, padded to even length.
QByteArray littleEndian(const Samples& s, int bitsAllocated)
{
    // With 16 bits each value goes low byte first, then high byte. With 8 bits only the low byte
    // goes in.
    QByteArray out;
    for (std::uint16_t v : s.values) {
        out.append(char(v & 0xFF));
        if (bitsAllocated == 16)
            out.append(char(v >> 8));
    }
    // For example, a 37 by 23 grey picture at 8 bits gives 851 bytes and is padded to 852.
    if (out.size() % 2)
        out.append('\0');
    return out;
}

Samples mapped(Samples s, const std::function<std::uint16_t(std::uint16_t)>& f)
{
    for (auto& v : s.values)
        v = f(v);
    return s;
}

// Takes every third value, so it expects interleaved three-channel samples and returns one channel
// of the same size.
Samples firstChannel(const Samples& rgb)
{
    Samples grey{rgb.width, rgb.height, 1, {}};
    for (std::size_t i = 0; i < rgb.values.size(); i += 3)
        grey.values.push_back(rgb.values[i]);
    return grey;
}

// One import case: how the picture is written, which pixels and attributes the DICOM file must
// then hold, and the transfer syntax it is written in.
struct RoundTrip {
    const char* name;
    const char* suffix;
    Samples source;
    std::function<bool(const QString&, const Samples&)> write;
    // The pixels the DICOM file must hold, given the picture's path.
    std::function<Samples(const QString&, const Samples&)> expected;
    const char* photometric;
    int bitsAllocated;
    int bitsStored;
    // Cases that name no syntax are written in implicit little endian.
    QString syntax = ToolkitImage::implicitLittleEndian();
};

Samples same(const QString&, const Samples& s) { return s; }

// A grey picture as ImageMagick writes a run-length bitmap (scanners write them alike).
bool runLengthByImageMagick(const QString& path, const Samples& s)
{
    // The plain bitmap goes to a side file next to the target. The result is true only if that
    // file was written and convert exited with 0.
    const QString plain = path + QStringLiteral(".plain.bmp");
    return writeBmp(plain, s)
           && runTool(QStringLiteral("convert"), {plain, QStringLiteral("-type"), QStringLiteral("Palette"),
                                                  QStringLiteral("-compress"), QStringLiteral("RLE"), QStringLiteral("BMP3:") + path})
                      .exitCode
                  == 0;
}

std::vector<RoundTrip> roundTrips()
{
    // Wraps a TiffOptions value into a writer with the RoundTrip signature.
    auto tiff = [](TiffOptions o) { return [o](const QString& p, const Samples& s) { return writeTiff(p, s, o); }; };
    Samples grey8 = patternSamples(37, 23, 1, 255);
    Samples grey12 = patternSamples(41, 19, 1, 4095);
    Samples grey16 = patternSamples(33, 35, 1, 65535);
    Samples rgb = patternSamples(29, 17, 3, 255);
    Samples rgb12 = patternSamples(23, 11, 3, 4095);
    Samples greyAsRgb = mapped(patternSamples(21, 13, 3, 255), [](std::uint16_t v) { return v; });
    // Copies channel 0 into channels 1 and 2 so every pixel is grey. Import should turn this into
    // one MONOCHROME2 channel equal to the first channel.
    for (std::size_t i = 0; i < greyAsRgb.values.size(); i += 3)
        greyAsRgb.values[i + 1] = greyAsRgb.values[i + 2] = greyAsRgb.values[i];
    // Min-is-white cases expect the inverted values 255 - v or 65535 - v. The 16-bit one stores 16
    // bits although its source uses 12, because 65535 - v fills the whole range. JPEG is lossy, so
    // those cases take their expected pixels from the written JPEG, not from the source.
    return {
        {"tiff 8-bit strips", "tif", grey8, tiff({8, false, false, 1, 0}), same, "MONOCHROME2", 8, 8},
        {"tiff 16-bit LZW, 12 bits used", "tif", grey12, tiff({16, false, false, 5, 0}), same, "MONOCHROME2", 16, 12},
        {"tiff 16-bit deflate tiles", "tiff", grey16, tiff({16, false, true, 8, 0}), same, "MONOCHROME2", 16, 16,
         ToolkitImage::explicitLittleEndian()},
        {"tiff 8-bit min-is-white", "TIF", grey8, tiff({8, true, false, 5, 0}),
         [](const QString&, const Samples& s) { return mapped(s, [](std::uint16_t v) { return std::uint16_t(255 - v); }); },
         "MONOCHROME2", 8, 8},
        {"tiff 16-bit min-is-white", "tif", grey12, tiff({16, true, true, 1, 0}),
         [](const QString&, const Samples& s) { return mapped(s, [](std::uint16_t v) { return std::uint16_t(65535 - v); }); },
         "MONOCHROME2", 16, 16},
        {"tiff RGB LZW", "tif", rgb, tiff({8, false, false, 5, 0}), same, "RGB", 8, 8,
         ToolkitImage::explicitLittleEndian()},
        {"bmp 8-bit grey palette", "bmp", grey8, [](const QString& p, const Samples& s) { return writeBmp(p, s); }, same,
         "MONOCHROME2", 8, 8},
        {"bmp 24-bit colour, top-down", "BMP", rgb, [](const QString& p, const Samples& s) { return writeBmp(p, s, true); },
         same, "RGB", 8, 8},
        {"bmp 24-bit holding grey", "bmp", greyAsRgb, [](const QString& p, const Samples& s) { return writeBmp(p, s); },
         [](const QString&, const Samples& s) { return firstChannel(s); }, "MONOCHROME2", 8, 8},
        {"tiff 16-bit grey with alpha, 12 bits used", "tif", grey12, tiff({16, false, false, 5, 0, true}), same,
         "MONOCHROME2", 16, 12},
        {"tiff 16-bit grey with alpha, tiles", "tif", grey16, tiff({16, false, true, 8, 0, true}), same, "MONOCHROME2",
         16, 16},
        {"tiff 16-bit RGB, 12 bits used", "tif", rgb12, tiff({16, false, false, 5, 0}), same, "RGB", 16, 12},
        {"tiff 16-bit RGB with alpha", "tif", rgb12, tiff({16, false, false, 1, 0, true}), same, "RGB", 16, 12},
        {"bmp 8-bit run-length by ImageMagick", "bmp", grey8, runLengthByImageMagick, same, "MONOCHROME2", 8, 8},
        {"jpeg grey", "jpg", grey8, [](const QString& p, const Samples& s) { return writeJpeg(p, s, 90); },
         [](const QString& p, const Samples&) { return readJpeg(p); }, "MONOCHROME2", 8, 8},
        {"jpeg colour", "jpeg", rgb, [](const QString& p, const Samples& s) { return writeJpeg(p, s, 90); },
         [](const QString& p, const Samples&) { return readJpeg(p); }, "RGB", 8, 8},
    };
}

}  // namespace

TEST(PictureImport, EveryKindRoundTripsThroughDicomWithItsPixels)
{
    // Each case gets its own temporary directory, so the files of one case never meet the next.
    for (const RoundTrip& c : roundTrips()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("picture.") + c.suffix);
        ASSERT_TRUE(c.write(picture, c.source));
        const Samples expected = c.expected(picture, c.source);

        ToolkitImage image;
        image.importPicture(picture);
        EXPECT_EQ(image.attribute(0x0028, 0x0004), c.photometric);
        EXPECT_EQ(image.attributeInt(0x0028, 0x0100), c.bitsAllocated);
        EXPECT_EQ(image.attributeInt(0x0028, 0x0101), c.bitsStored);
        // High bit is always one below bits stored, e.g. 11 for 12 stored bits.
        EXPECT_EQ(image.attributeInt(0x0028, 0x0102), c.bitsStored - 1);
        const QString file = dir.filePath(QStringLiteral("image.dcm"));
        image.writeDicom(file, c.syntax);
        // No UID was set on this image, yet it must have an instance UID after writing.
        EXPECT_FALSE(image.instanceUid().isEmpty());

        ToolkitImageList list;
        list.read(file);
        ASSERT_EQ(list.count(), 1);
        // The file holds exactly one image, fetched as item 1.
        const ToolkitImage back = list.item(1);
        EXPECT_EQ(back.width(), expected.width);
        EXPECT_EQ(back.height(), expected.height);
        // The pixels read back must match the expected samples exactly, not just approximately.
        EXPECT_TRUE(imageSamples(back).values == expected.values);

        const ToolRun dump = runTool(QStringLiteral("dcmdump"), {file});
        EXPECT_EQ(dump.exitCode, 0) << dump.output.toStdString();
        // dcmdump must name the transfer syntax that matches c.syntax in the file meta
        // information.
        EXPECT_TRUE(dump.output.contains(QStringLiteral("(0002,0010) UI =") + (c.syntax == ToolkitImage::implicitLittleEndian()
                                                                                  ? QStringLiteral("LittleEndianImplicit")
                                                                                  : QStringLiteral("LittleEndianExplicit"))));
        EXPECT_TRUE(dump.output.contains(QStringLiteral("(0028,0004) CS [") + c.photometric + QLatin1Char(']')));
        // The raw pixel bytes that dcmdump extracts must equal the expected samples as little
        // endian at the case's bits allocated.
        EXPECT_EQ(dcmdumpPixelData(file, dir.filePath(QStringLiteral("raw"))), littleEndian(expected, c.bitsAllocated));
    }
}

namespace {

// A bitmap with run-length compressed pixels (RLE8, or RLE4 for 4 bits) and a grey palette.
QByteArray runLengthBitmap(int bits, int width, int height, const QByteArray& pixels)
{
    // A 4-bit palette has 16 entries and an 8-bit one 256. They are 4 bytes each and follow the
    // 14-byte file header and the 40-byte info header.
    const int entries = 1 << bits;
    QByteArray out(14 + 40 + 4 * entries, '\0');
    auto put32 = [&](int at, std::uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    // Written before the pixels are appended, so out.size() here is the offset where the pixel
    // data starts.
    put32(10, std::uint32_t(out.size()));
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    out[26] = 1;
    out[28] = char(bits);
    // BMP compression code: 1 marks RLE8 and 2 marks RLE4.
    put32(30, bits == 8 ? 1 : 2);
    put32(34, std::uint32_t(pixels.size()));
    for (int i = 0; i < entries; ++i)
        for (int c = 0; c < 3; ++c)
            out[54 + 4 * i + c] = char(bits == 8 ? i : i * 17);
    out += pixels;
    // The file size is filled in last, once the pixels are appended.
    put32(2, std::uint32_t(out.size()));
    return out;
}

}  // namespace

TEST(PictureImport, RunLengthBitmapsAreDecodedRunsLiteralsAndJumps)
{
    // Rows from the bottom: runs, a literal of an odd count with its pad, a
    // jump over pixels that stay at index 0, and the end.
    const QByteArray rle4("\x04\x12\x02\x77\x00\x00"          // 1 2 1 2 7 7
                          "\x00\x03\x9A\xB0\x03\xCC\x00\x00"  // 9 A B C C C
                          "\x00\x02\x02\x00\x04\xFF\x00\x01",  // jump by 2, F F F F
                          22);
    const QByteArray rle8("\x03\x05\x00\x03\x0A\x0B\x0C\x00\x00\x00"  // 5 5 5, literal 10 11 12 and its pad
                          "\x00\x02\x04\x00\x02\xFE\x00\x01",          // jump by 4, 254 254
                          18);
    const struct {
        const char* name;
        QByteArray file;
        int width, height;
        // Palette greys with the top row first, while the bitmap stores its rows from the bottom.
        // So the RLE4 bottom row 1 2 1 2 7 7 ends the list as 17 34 17 34 119 119, and the two
        // jumped pixels stay 0.
        std::vector<std::uint16_t> top_down;
    } cases[] = {
        {"RLE4", runLengthBitmap(4, 6, 3, rle4), 6, 3,
         {0, 0, 255, 255, 255, 255, 153, 170, 187, 204, 204, 204, 17, 34, 17, 34, 119, 119}},
        {"RLE8", runLengthBitmap(8, 6, 2, rle8), 6, 2, {0, 0, 0, 0, 254, 254, 5, 5, 5, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolkitImage image;
        // The bytes and the format name are given directly, with no file involved.
        image.importPictureData(c.file, QStringLiteral("BMP"));
        ASSERT_EQ(image.width(), c.width);
        ASSERT_EQ(image.height(), c.height);
        EXPECT_EQ(image.attribute(0x0028, 0x0004), "MONOCHROME2");
        EXPECT_TRUE(imageSamples(image).values == c.top_down);
    }
    // A colour palette picture as ImageMagick writes it.
    QTemporaryDir dir;
    const QString picture = dir.filePath("colour.bmp");
    // A 40-colour palette picture with RLE compression must import as RGB, not as grey.
    ASSERT_EQ(runTool("convert", {"-size", "29x17", "plasma:fractal", "-colors", "40", "-type", "Palette", "-compress",
                                  "RLE", "BMP3:" + picture})
                  .exitCode,
              0);
    // convert writes the same picture as raw interleaved 8-bit samples, which serve as the
    // reference.
    ASSERT_EQ(runTool("convert", {picture, "-depth", "8", "rgb:" + dir.filePath("colour.rgb")}).exitCode, 0);
    ToolkitImage colour;
    colour.importPicture(picture);
    ASSERT_EQ(colour.attribute(0x0028, 0x0004), "RGB");
    const Samples decoded = imageSamples(colour);
    const QByteArray expected = readAll(dir.filePath("colour.rgb"));
    // The sizes must match before the samples are compared one by one.
    ASSERT_EQ(qsizetype(decoded.values.size()), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        ASSERT_EQ(decoded.values[std::size_t(i)], std::uint8_t(expected[i])) << "sample " << i;
}

TEST(PictureImport, SixteenBitColourThatCannotBeKeptWholeIsRefusedNeverCut)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("planes.tif");
    // A plane-interlaced 16-bit picture with three samples, which import must refuse with a
    // description rather than cut to fewer bits.
    ASSERT_EQ(runTool("convert", {"-size", "16x8", "gradient:red-blue", "-depth", "16", "-interlace", "Plane",
                                  "-compress", "None", picture})
                  .exitCode,
              0);
    ToolkitImage image;
    try {
        image.importPicture(picture);
        // Reaching this line means import succeeded, and the message reports the bits it chose.
        ADD_FAILURE() << "imported as " << image.attributeInt(0x0028, 0x0100) << " bits";
    } catch (const StationError& e) {
        EXPECT_TRUE(e.description().contains("16-bit pictures with 3 samples")) << e.description().toStdString();
    }
}

TEST(PictureImport, StatedResolutionBecomesPixelSpacingButScreenDefaultsDoNot)
{
    QTemporaryDir dir;
    const Samples s = patternSamples(8, 8, 1, 255);
    ASSERT_TRUE(writeTiff(dir.filePath("detector.tif"), s, {8, false, false, 1, 254.0}));
    ASSERT_TRUE(writeBmp(dir.filePath("screen.bmp"), s));  // 2835 pixels a metre = 72 dpi
    ToolkitImage detector, screen;
    detector.importPicture(dir.filePath("detector.tif"));
    screen.importPicture(dir.filePath("screen.bmp"));
    // 254 pixels an inch is 25.4 mm / 254 = 0.1 mm a pixel, in both directions.
    EXPECT_EQ(detector.attribute(0x0028, 0x0030), "0.1\\0.1");
    // The bitmap's 72 dpi is taken as a screen default, so no spacing is written at all.
    EXPECT_FALSE(screen.hasAttribute(0x0028, 0x0030));
}

namespace {

// Writes a 64 by 64 grey picture and returns its bytes, read before the temporary directory goes
// away. Any kind other than tiff or bmp gives JPEG.
QByteArray validPicture(const char* kind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p"));
    const Samples grey = patternSamples(64, 64, 1, 255);
    const QByteArray k(kind);
    if (k == "tiff")
        writeTiff(path, grey, {8, false, false, 5, 0});
    else if (k == "bmp")
        writeBmp(path, grey);
    else
        writeJpeg(path, grey, 90);
    return readAll(path);
}

QByteArray withBytes(QByteArray data, qsizetype at, const QByteArray& bytes)
{
    // Overwrites bytes.size() bytes starting at at, so a damaged copy keeps the original's length.
    data.replace(at, bytes.size(), bytes);
    return data;
}

}  // namespace

TEST(PictureImport, DamagedTruncatedOrEmptyPicturesFailWithToolkitError)
{
    const QByteArray tiff = validPicture("tiff"), bmp = validPicture("bmp"), jpeg = validPicture("jpeg");
    // A little-endian TIFF whose only directory says 0 x 0 pixels.
    const QByteArray zeroTiff = QByteArray::fromHex(
        "49492a0008000000090000010300010000000000000001010300010000000000000002010300010000000800000003010300010000"
        "000100000006010300010000000100000011010400010000000800000015010300010000000100000016010300010000000100000017"
        "010400010000000100000000000000");
    QByteArray jpegZeroHeight = jpeg;
    // The first FFC0 marker starts a baseline frame header. Bytes 5 and 6 after it hold the frame
    // height, and both are set to zero.
    const qsizetype sof = jpeg.indexOf(QByteArray::fromHex("ffc0"));
    jpegZeroHeight[sof + 5] = 0;
    jpegZeroHeight[sof + 6] = 0;
    // Every case must fail. "tiff data named bmp" shows that the given format name, not the
    // content, decides which decoder runs.
    const struct {
        const char* name;
        const char* format;
        QByteArray bytes;
    } cases[] = {
        {"empty file", "TIF", QByteArray()},
        {"tiff cut short", "TIF", tiff.left(tiff.size() * 6 / 10)},
        {"tiff cut in its header", "TIF", tiff.left(6)},
        {"tiff with zero pixels", "TIF", zeroTiff},
        {"tiff with garbage LZW", "TIF", withBytes(tiff, 8, QByteArray(tiff.size() / 3, '\xFF'))},
        {"not a tiff", "TIF", QByteArray("II*\0garbage garbage garbage", 27)},
        {"bmp cut in its pixels", "BMP", bmp.left(bmp.size() - 100)},
        {"bmp with zero width", "BMP", withBytes(bmp, 18, QByteArray(4, '\0'))},
        {"bmp claiming 60000 x 60000", "BMP", withBytes(bmp, 18, QByteArray::fromHex("60ea000060ea0000"))},
        {"bmp run-length compressed", "BMP", withBytes(bmp, 30, QByteArray::fromHex("01000000"))},
        {"bmp with colour masks beyond a short header", "BMP",
         withBytes(withBytes(bmp, 14, QByteArray::fromHex("2c000000")), 30, QByteArray::fromHex("03000000")).left(60)},
        {"jpeg cut in its scan", "JPG", jpeg.left(jpeg.size() / 2)},
        {"jpeg with garbage scan", "JPG", withBytes(jpeg, jpeg.size() / 2, QByteArray(200, '\x55'))},
        {"jpeg with zero height", "JPG", jpegZeroHeight},
        {"tiff data named bmp", "BMP", tiff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolkitImage image;
        try {
            image.importPictureData(c.bytes, c.format);
            ADD_FAILURE() << "imported";
        } catch (const StationError& e) {
            // Every failure must be a ToolkitError carrying a description.
            EXPECT_EQ(e.number(), StationError::ToolkitError) << e.what();
            EXPECT_FALSE(e.description().isEmpty());
        }
        // A failed import must leave the image without pixels.
        EXPECT_FALSE(image.hasPixels());
    }
}

TEST(PictureImport, MissingFileAndUnknownFormat)
{
    ToolkitImage image;
    try {
        // A missing path fails with FileNotFound rather than ToolkitError.
        image.importPicture(QStringLiteral("/nonexistent/picture.tif"));
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), StationError::FileNotFound);
    }
    // Naming PNG as the format also throws StationError.
    EXPECT_THROW(image.importPictureData("data", QStringLiteral("PNG")), StationError);
}
