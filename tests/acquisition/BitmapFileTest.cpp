#include "acquisition/BitmapFile.h"
#include "acquisition/DibAssembler.h"
#include "core/StationError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace station;

namespace {

// A packed bitmap as a scanner hands it over: header, palette, rows.
QByteArray packedDib(qint32 width, qint32 height, quint16 bits, quint32 coloursUsed, qint64 bodyBytes)
{
    QByteArray dib(40 + bodyBytes, '\x5A');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, dib.data() + at); };
    put32(0, 40);
    put32(4, quint32(width));
    put32(8, quint32(height));
    qToLittleEndian(quint16(1), dib.data() + 12);
    qToLittleEndian(bits, dib.data() + 14);
    for (int at = 16; at < 40; at += 4)
        put32(at, 0);
    put32(32, coloursUsed);
    return dib;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(BitmapFile, FileHeaderFollowsRowPaddingAndPaletteOfTheBitmap)
{
    struct Case {
        qint32 width, height;
        quint16 bits;
        quint32 coloursUsed;
        qint64 rowBytes;
        qint64 paletteEntries;
    };
    const Case cases[] = {
        {1001, 3, 24, 0, 3004, 0},  // rows padded to 4 bytes, pixels at 54
        {5, 2, 8, 0, 8, 256},       // no colours used: all 256, pixels at 1078
        {9, 4, 1, 2, 4, 2},         // two colours: pixels at 62
        {3, 1, 8, 16, 4, 16},       // a short palette as the header lists it
        {33, 2, 4, 0, 20, 16},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.width) + " wide");
        const qint64 imageSize = 40 + c.paletteEntries * 4 + c.rowBytes * c.height;
        // More bytes than the header accounts for are not written.
        const QByteArray dib = packedDib(c.width, c.height, c.bits, c.coloursUsed, imageSize - 40 + 7);
        const QString path = dir.filePath("scan.bmp");
        BitmapFile::SaveDibAsBmp(dib, path);
        const QByteArray file = readAll(path);
        ASSERT_EQ(file.size(), imageSize + 14);
        EXPECT_EQ(file.left(2), "BM");
        EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 2), quint32(imageSize + 14));
        EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 6), 0u);
        EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 10), quint32(54 + c.paletteEntries * 4));
        EXPECT_EQ(file.mid(14), dib.left(imageSize));
    }
}

TEST(BitmapFile, AnExistingReadOnlyOrHiddenFileIsReplacedWhole)
{
    QTemporaryDir dir;
    for (const char* name : {"scan.bmp", ".hidden.bmp"}) {
        const QString path = dir.filePath(name);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
        old.close();
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        BitmapFile::SaveDibAsBmp(packedDib(4, 1, 24, 0, 12), path);
        EXPECT_EQ(readAll(path).size(), 14 + 40 + 12);
    }
    // Nothing but the two bitmaps: no temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(BitmapFile, ImpossibleBitmapsFailWithoutTouchingTheTarget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.bmp");
    const std::pair<QByteArray, int> cases[] = {
        {QByteArray(), StationError::InvalidCall},                                   // no image
        {packedDib(4, 4, 24, 0, 20), StationError::InvalidCall},                    // shorter than its header says
        {packedDib(0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 16), StationError::Overflow},      // sizes beyond 32 bits
        {packedDib(70000, 70000, 24, 0, 16), StationError::Overflow},
    };
    for (const auto& [dib, number] : cases) {
        try {
            BitmapFile::SaveDibAsBmp(dib, path);
            ADD_FAILURE() << "written";
        } catch (const StationError& e) {
            EXPECT_EQ(e.number(), number) << e.description().toStdString();
        }
    }
    EXPECT_THROW(BitmapFile::SaveDibAsBmp(packedDib(1, 1, 24, 0, 4), QString()), StationError);
    EXPECT_THROW(BitmapFile::SaveDibAsBmp(packedDib(1, 1, 24, 0, 4), dir.filePath("missing/scan.bmp")), StationError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(DibAssembler, ThreeSingleColourFramesMakeOneColourBitmap)
{
    // Two pixels a line, two lines: red, green and blue arrive one by one.
    DibAssembler image;
    using F = DibAssembler::Format;
    image.addFrame({F::Red, 2, 2, 8, 2}, QByteArray("\x10\x11\x12\x13", 4));
    image.addFrame({F::Green, 2, 2, 8, 2}, QByteArray("\x20\x21\x22\x23", 4));
    image.addFrame({F::Blue, 2, 2, 8, 2}, QByteArray("\x30\x31\x32\x33", 4));
    const QByteArray dib = image.packedDib(100);
    ASSERT_EQ(dib.size(), 40 + 2 * 8);
    // Bottom-up rows of blue, green, red; the first scanned line comes last.
    EXPECT_EQ(dib.mid(40, 6), QByteArray("\x32\x22\x12\x33\x23\x13", 6));
    EXPECT_EQ(dib.mid(48, 6), QByteArray("\x30\x20\x10\x31\x21\x11", 6));
    EXPECT_THROW(image.addFrame({F::Green, 3, 2, 8, 3}, QByteArray(6, 0)), StationError);
}

TEST(DibAssembler, SixteenBitSamplesKeepTheirUpperByte)
{
    DibAssembler image;
    const quint16 samples[] = {0x1234, 0xFF01, 0x0080};
    image.addFrame({DibAssembler::Format::Grey, 3, 1, 16, 6}, QByteArray(reinterpret_cast<const char*>(samples), 6));
    const QByteArray dib = image.packedDib(0);
    EXPECT_EQ(dib.mid(40 + 1024, 3), QByteArray("\x12\xFF\x00", 3));
    // A scanner that delivers fewer lines than it announced is refused.
    EXPECT_THROW(image.addFrame({DibAssembler::Format::Grey, 3, 2, 8, 3}, QByteArray(4, 0)), StationError);
}
