#include "support/images/ToolkitTestSupport.h"
#include "core/StationError.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sample values as dcmdump writes native pixel data: little endian, padded to even length.
QByteArray littleEndian(const Samples& s, int bitsAllocated)
{
    QByteArray out;
    for (std::uint16_t v : s.values) {
        out.append(char(v & 0xFF));
        if (bitsAllocated == 16)
            out.append(char(v >> 8));
    }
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

Samples firstChannel(const Samples& rgb)
{
    Samples grey{rgb.width, rgb.height, 1, {}};
    for (std::size_t i = 0; i < rgb.values.size(); i += 3)
        grey.values.push_back(rgb.values[i]);
    return grey;
}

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
    QString syntax = ToolkitImage::implicitLittleEndian();
};

Samples same(const QString&, const Samples& s) { return s; }

std::vector<RoundTrip> roundTrips()
{
    auto tiff = [](TiffOptions o) { return [o](const QString& p, const Samples& s) { return writeTiff(p, s, o); }; };
    Samples grey8 = patternSamples(37, 23, 1, 255);
    Samples grey12 = patternSamples(41, 19, 1, 4095);
    Samples grey16 = patternSamples(33, 35, 1, 65535);
    Samples rgb = patternSamples(29, 17, 3, 255);
    Samples greyAsRgb = mapped(patternSamples(21, 13, 3, 255), [](std::uint16_t v) { return v; });
    for (std::size_t i = 0; i < greyAsRgb.values.size(); i += 3)
        greyAsRgb.values[i + 1] = greyAsRgb.values[i + 2] = greyAsRgb.values[i];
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
        {"jpeg grey", "jpg", grey8, [](const QString& p, const Samples& s) { return writeJpeg(p, s, 90); },
         [](const QString& p, const Samples&) { return readJpeg(p); }, "MONOCHROME2", 8, 8},
        {"jpeg colour", "jpeg", rgb, [](const QString& p, const Samples& s) { return writeJpeg(p, s, 90); },
         [](const QString& p, const Samples&) { return readJpeg(p); }, "RGB", 8, 8},
    };
}

}  // namespace

TEST(PictureImport, EveryKindRoundTripsThroughDicomWithItsPixels)
{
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
        EXPECT_EQ(image.attributeInt(0x0028, 0x0102), c.bitsStored - 1);
        const QString file = dir.filePath(QStringLiteral("image.dcm"));
        image.writeDicom(file, c.syntax);
        EXPECT_FALSE(image.instanceUid().isEmpty());

        ToolkitImageList list;
        list.read(file);
        ASSERT_EQ(list.count(), 1);
        const ToolkitImage back = list.item(1);
        EXPECT_EQ(back.width(), expected.width);
        EXPECT_EQ(back.height(), expected.height);
        EXPECT_TRUE(imageSamples(back).values == expected.values);

        const ToolRun dump = runTool(QStringLiteral("dcmdump"), {file});
        EXPECT_EQ(dump.exitCode, 0) << dump.output.toStdString();
        EXPECT_TRUE(dump.output.contains(QStringLiteral("(0002,0010) UI =") + (c.syntax == ToolkitImage::implicitLittleEndian()
                                                                                  ? QStringLiteral("LittleEndianImplicit")
                                                                                  : QStringLiteral("LittleEndianExplicit"))));
        EXPECT_TRUE(dump.output.contains(QStringLiteral("(0028,0004) CS [") + c.photometric + QLatin1Char(']')));
        EXPECT_EQ(dcmdumpPixelData(file, dir.filePath(QStringLiteral("raw"))), littleEndian(expected, c.bitsAllocated));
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
    EXPECT_EQ(detector.attribute(0x0028, 0x0030), "0.1\\0.1");
    EXPECT_FALSE(screen.hasAttribute(0x0028, 0x0030));
}

namespace {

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
    const qsizetype sof = jpeg.indexOf(QByteArray::fromHex("ffc0"));
    jpegZeroHeight[sof + 5] = 0;
    jpegZeroHeight[sof + 6] = 0;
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
            EXPECT_EQ(e.number(), StationError::ToolkitError) << e.what();
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_FALSE(image.hasPixels());
    }
}

TEST(PictureImport, MissingFileAndUnknownFormat)
{
    ToolkitImage image;
    try {
        image.importPicture(QStringLiteral("/nonexistent/picture.tif"));
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), StationError::FileNotFound);
    }
    EXPECT_THROW(image.importPictureData("data", QStringLiteral("PNG")), StationError);
}
