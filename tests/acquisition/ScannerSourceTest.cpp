/*
 * Runs the scanner source against SANE's test backend inside a whole PipelineStation. The cases
 * cover how the ColorType setting becomes a pixel type and the scanner's own mode name, listing
 * and choosing devices, the BMP file a scan writes for each pixel type and resolution and the
 * DICOM image the watcher makes of it, a scan that fails, a second press while busy, and scanning
 * with options changed in the scanner's dialog. Each case creates its SaneTestBackend before the
 * station, starts a scan through XRayAcquisition::acquire and waits on ScannerSource's signals
 * through finishes.
 */
#include "PipelineStation.h"
#include "SaneTestBackend.h"
#include "acquisition/ScannerSource.h"
#include "acquisition/XRayAcquisition.h"
#include "dicom_toolkit/DicomTags.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace station;
using test::SaneTestBackend;

namespace {

// Upper bound for every wait on the scanner, in milliseconds.
constexpr int ScanTimeoutMs = 20000;

// Reads a little-endian field at a byte offset, as BMP headers store them; the caller makes sure
// the bytes exist, as the header size check does.
quint32 u32(const QByteArray& d, int at) { return qFromLittleEndian<quint32>(d.constData() + at); }
quint16 u16(const QByteArray& d, int at) { return qFromLittleEndian<quint16>(d.constData() + at); }

// An empty array when the file cannot be opened.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits for the outcome of an operation under way.
bool finishes(ScannerSource& scanner)
{
    // Spies made here see only signals emitted after finishes is called; true comes only from
    // scanFinished, while a failure or the deadline gives false.
    QSignalSpy finished(&scanner, &ScannerSource::scanFinished);
    QSignalSpy failed(&scanner, &ScannerSource::failed);
    QDeadlineTimer deadline(ScanTimeoutMs);
    while (finished.isEmpty() && failed.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !finished.isEmpty();
}

// A station whose X-ray command scans with the test backend.
struct ScanStation : test::PipelineStation {
    explicit ScanStation(const QString& colorType = QStringLiteral("RGB"), int dpi = 50)
        : PipelineStation([&](SettingsStore& store) {
              store.setText("Scanner", "IsArray", "0");
              store.setText("Scanner", "ColorType", colorType);
              store.setText("Scanner", "DPI", QString::number(dpi));
          })
    {
    }
    // Members are built after the PipelineStation base, so ctx is ready; xray is declared after
    // scanner because it takes it by reference.
    ScannerSource scanner{ctx.store, ctx.logger};
    XRayAcquisition xray{ctx.settings, ctx.folders, ctx.logger, scanner};
    QString errorLog() const { return QString::fromUtf8(readAll(ctx.logger.errorLogPath())); }
};

}  // namespace

TEST(ScanRequest, ColorTypeChoosesThePixelTypeByExactText)
{
    using P = ScanRequest::PixelType;
    // The match is exact: only uppercase "BW" and "GREY" pick their types, and anything else,
    // lowercase or empty included, gives Colour.
    const std::pair<const char*, P> cases[] = {
        {"BW", P::BlackWhite}, {"GREY", P::Grey}, {"RGB", P::Colour}, {"grey", P::Colour}, {"bw", P::Colour}, {"", P::Colour}};
    for (const auto& [text, type] : cases)
        EXPECT_EQ(ScanRequest::pixelTypeFor(text), type) << text;
}

TEST(ScanRequest, ModeIsTheScannersOwnNameForThePixelType)
{
    using P = ScanRequest::PixelType;
    const QStringList standard{"Lineart", "Gray", "Color"};
    const QStringList vendor{"Black & White", "Halftone", "Grayscale", "24bit Color"};
    // modeFor returns the scanner's own name for the type, standard or vendor; with no name for
    // the type, as here for BlackWhite, it returns an empty string.
    EXPECT_EQ(ScanRequest::modeFor(P::BlackWhite, standard), "Lineart");
    EXPECT_EQ(ScanRequest::modeFor(P::Grey, standard), "Gray");
    EXPECT_EQ(ScanRequest::modeFor(P::Colour, standard), "Color");
    EXPECT_EQ(ScanRequest::modeFor(P::BlackWhite, vendor), "Black & White");
    EXPECT_EQ(ScanRequest::modeFor(P::Grey, vendor), "Grayscale");
    EXPECT_EQ(ScanRequest::modeFor(P::Colour, vendor), "24bit Color");
    EXPECT_EQ(ScanRequest::modeFor(P::BlackWhite, {"Gray", "Color"}), "");
}

TEST(ScannerSource, ListsTheScannersAndScansWithTheOneChosen)
{
    SaneTestBackend backend;
    ScanStation s;
    QSignalSpy listed(&s.scanner, &ScannerSource::devicesListed);
    ASSERT_TRUE(s.scanner.listDevices());
    ASSERT_TRUE(listed.wait(ScanTimeoutMs));
    // devicesListed carries the device list as its first argument.
    const auto devices = listed.first().first().value<QList<ScannerDevice>>();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    EXPECT_FALSE(s.scanner.busy());

    // The choice is remembered in the settings store for the next run.
    s.scanner.setChosenDevice("test:1");
    // A fresh ScannerSource on the same store reads the choice back.
    EXPECT_EQ(ScannerSource(s.ctx.store, s.ctx.logger).chosenDevice(), "test:1");
    ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::Scan);
    ASSERT_TRUE(finishes(s.scanner));

    // A scanner that is gone: the failure is logged and nothing is written.
    s.scanner.setChosenDevice("test:7");
    QSignalSpy failed(&s.scanner, &ScannerSource::failed);
    ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::Scan);
    // The unknown device fails; failed's second argument names it, and the inbox still holds only
    // the first scan.
    ASSERT_FALSE(finishes(s.scanner));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().at(1).toString().contains("test:7"));
    EXPECT_TRUE(s.errorLog().contains("Twain TwainScan"));
    EXPECT_EQ(s.inbox().size(), 1);  // the first scan only
}

// Every pixel type at two resolutions: the bitmap's header field by field,
// the grid in the right place, and the image the watcher makes of it.
TEST(ScannerSource, ScansEachPixelTypeIntoABitmapTheWatcherTurnsIntoAnImage)
{
    // paletteEntries and pixelOffset follow the BMP layout: 54 header bytes plus 4 per palette
    // entry, so 2 entries give 62, 256 give 1078 and none give 54.
    struct Case {
        const char* colorType;
        int dpi;
        int bits;
        int paletteEntries;
        quint32 pixelOffset;
    };
    const Case cases[] = {
        {"BW", 150, 1, 2, 62},   {"BW", 300, 1, 2, 62},   {"GREY", 150, 8, 256, 1078},
        {"GREY", 300, 8, 256, 1078}, {"RGB", 150, 24, 0, 54}, {"RGB", 300, 24, 0, 54},
    };
    SaneTestBackend backend;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.colorType) + " at " + std::to_string(c.dpi));
        ScanStation s(c.colorType, c.dpi);
        ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::Scan);
        QSignalSpy finished(&s.scanner, &ScannerSource::scanFinished);
        ASSERT_TRUE(finishes(s.scanner)) << s.errorLog().toStdString();
        const QString path = finished.isEmpty() ? s.ctx.folders.scanFolder() + "/" + s.inbox().value(0)
                                                : finished.first().first().toString();
        ASSERT_EQ(s.inbox(), QStringList{QFileInfo(path).fileName()});  // no temporary file left
        EXPECT_TRUE(path.endsWith(".bmp"));

        const QByteArray bmp = readAll(path);
        // At 150 dpi the 40 mm side is int(236.2) = 236 pixels; at 300 dpi it is 472.
        const int side = SaneTestBackend::pixelsAt(c.dpi);
        // Rows are padded to 4 bytes: at 150 dpi a 1-bit row is 32 bytes, an 8-bit row 236 and a
        // 24-bit row 708.
        const quint32 rowBytes = ((c.bits * side + 31) / 32) * 4;
        ASSERT_GE(bmp.size(), 54);
        EXPECT_EQ(bmp.left(2), "BM");
        // Offset 2 holds the file size, 6 the reserved zero, 10 the pixel offset and 14 the info
        // header size of 40.
        EXPECT_EQ(u32(bmp, 2), quint32(bmp.size()));
        EXPECT_EQ(quint32(bmp.size()), 54 + 4 * c.paletteEntries + rowBytes * side);
        EXPECT_EQ(u32(bmp, 6), 0u);
        EXPECT_EQ(u32(bmp, 10), c.pixelOffset);
        EXPECT_EQ(u32(bmp, 14), 40u);
        EXPECT_EQ(qint32(u32(bmp, 18)), side);  // the whole 40 mm area
        EXPECT_EQ(qint32(u32(bmp, 22)), side);  // positive: bottom-up rows
        EXPECT_EQ(u16(bmp, 26), 1);
        EXPECT_EQ(u16(bmp, 28), c.bits);
        // Compression 0 is uncompressed; offsets 38 and 42 hold pixels per metre, 150 / 0.0254
        // rounding to 5906.
        EXPECT_EQ(u32(bmp, 30), 0u);
        EXPECT_EQ(u32(bmp, 38), quint32(std::lround(c.dpi / 0.0254)));
        EXPECT_EQ(u32(bmp, 42), quint32(std::lround(c.dpi / 0.0254)));
        // Colours used: 2 for 1-bit files, 0 otherwise, where 0 means the full palette.
        EXPECT_EQ(u32(bmp, 46), c.bits == 1 ? 2u : 0u);
        if (c.paletteEntries) {
            EXPECT_EQ(u32(bmp, 54), 0u);  // entry 0 black
            // The last palette entry is white in its three colour bytes.
            EXPECT_EQ(u32(bmp, 54 + 4 * (c.paletteEntries - 1)) & 0xFFFFFF, 0xFFFFFFu);
        }

        // The top-left square is white and the squares alternate; the file
        // holds the top row last.
        auto bitmapIsBlack = [&](int x, int y) {
            // Image row y is stored at side - 1 - y; 1-bit pixels run from the high bit, and bit 0
            // is black through palette entry 0.
            const char* row = bmp.constData() + c.pixelOffset + qint64(side - 1 - y) * rowBytes;
            if (c.bits == 1)
                return ((quint8(row[x / 8]) >> (7 - x % 8)) & 1) == 0;
            // In 8 and 24 bits the first byte of the pixel below 128 counts as black;
            // squareCentre(0, 150) is int(29.5) = 29.
            return quint8(row[x * c.bits / 8]) < 128;
        };
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(bitmapIsBlack(SaneTestBackend::squareCentre(column, c.dpi), SaneTestBackend::squareCentre(row, c.dpi)),
                          SaneTestBackend::squareIsBlack(column, row))
                    << column << "," << row;

        // Two ticks turn the bitmap into a stored image.
        s.tick();
        EXPECT_TRUE(s.inbox().isEmpty());
        ASSERT_EQ(s.stored().size(), 1);
        const ToolkitImage image = ToolkitImage::readDicom(s.ctx.settings.ImageStore + s.stored().first());
        ASSERT_TRUE(image.hasPixels());
        EXPECT_EQ(image.width(), side);
        EXPECT_EQ(image.height(), side);
        EXPECT_EQ(image.patientId(), "4711");
        // Pixel spacing in millimetres: 25.4 / 150 is about 0.169.
        EXPECT_NEAR(image.attributeReal(tag::PixelSpacing), 25.4 / c.dpi, 1e-3);
        const ToolkitPixels pixels = image.pixels();
        ASSERT_EQ(pixels.samplesPerPixel, 1);  // a black and white grid is grey in every mode
        ASSERT_EQ(pixels.bitsAllocated, 8);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const int x = SaneTestBackend::squareCentre(column, c.dpi);
                const int y = SaneTestBackend::squareCentre(row, c.dpi);
                // frame8 is row-major, so pixel (x, y) is at y * side + x.
                EXPECT_EQ(pixels.frame8()[y * side + x] < 128, SaneTestBackend::squareIsBlack(column, row));
            }
    }
}

TEST(ScannerSource, AScannerThatFailsDuringTheScanLeavesNothingInTheInbox)
{
    // Every read of the backend returns an I/O error.
    SaneTestBackend backend("read-status-code \"SANE_STATUS_IO_ERROR\"\n");
    ScanStation s("GREY");
    QSignalSpy failed(&s.scanner, &ScannerSource::failed);
    ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::Scan);
    EXPECT_FALSE(finishes(s.scanner));
    ASSERT_EQ(failed.size(), 1);
    // failed's first argument is the station error code.
    EXPECT_EQ(failed.first().at(0).toInt(), StationError::DeviceIoError);
    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_TRUE(s.errorLog().contains("Twain TwainScan"));
    EXPECT_TRUE(s.errorLog().contains("Error during device I/O"));
    // The scanner is free again for the next press.
    EXPECT_FALSE(s.scanner.busy());
}

TEST(ScannerSource, APressDuringAScanStartsNothing)
{
    // Small, slow reads keep the scan under way for a while.
    SaneTestBackend backend("read-limit true\nread-limit-size 1000\nread-delay true\nread-delay-duration 100000\n");
    ScanStation s("GREY", 50);
    ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::Scan);
    EXPECT_TRUE(s.scanner.busy());
    // While busy, acquire starts nothing and listDevices refuses; once the scan finishes a new
    // press works again.
    EXPECT_EQ(s.xray.acquire(), XRayAcquisition::Started::Nothing);
    EXPECT_FALSE(s.scanner.listDevices());
    ASSERT_TRUE(finishes(s.scanner));
    EXPECT_EQ(s.inbox().size(), 1);
    EXPECT_EQ(s.xray.acquire(), XRayAcquisition::Started::Scan);
    ASSERT_TRUE(finishes(s.scanner));
    EXPECT_EQ(s.inbox().size(), 2);
}

TEST(ScannerSource, TheScannersOwnOptionsAreOfferedChangedAndScannedWith)
{
    SaneTestBackend backend;
    ScanStation s("BW");
    // ScanUI makes acquire offer the scanner's own options before scanning; each offering carries
    // the option list as its first argument.
    s.ctx.settings.ScanUI = true;
    QSignalSpy offered(&s.scanner, &ScannerSource::deviceOptionsOffered);
    ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::ScanWithDeviceOptions);
    ASSERT_TRUE(offered.wait(ScanTimeoutMs));
    auto option = [&](const QString& name) {
        for (const ScannerOption& o : offered.last().first().value<QList<ScannerOption>>())
            if (o.name == name)
                return o;
        return ScannerOption();
    };
    EXPECT_EQ(option("mode").value.toString(), "Gray");
    EXPECT_TRUE(option("mode").allowed.contains("Color"));
    EXPECT_EQ(option("resolution").unit, ScannerOption::Unit::Dpi);
    EXPECT_EQ(option("br-x").group, "Geometry");

    s.scanner.setDeviceOption("mode", "Color");
    // Each change brings a new offering, so three are expected in all; two may arrive in one wait,
    // hence the second wait only when needed. 73.4 becomes 73.
    s.scanner.setDeviceOption("resolution", 73.4);  // the scanner's steps are whole dots per inch
    ASSERT_TRUE(offered.wait(ScanTimeoutMs));
    if (offered.size() < 3) {
        ASSERT_TRUE(offered.wait(ScanTimeoutMs));
    }
    EXPECT_EQ(option("mode").value.toString(), "Color");
    EXPECT_EQ(option("resolution").value.toInt(), 73);

    // Neither the station's "BW" nor its whole area: what the dialog chose.
    s.scanner.continueScan();
    QSignalSpy finished(&s.scanner, &ScannerSource::scanFinished);
    ASSERT_TRUE(finishes(s.scanner));
    const QByteArray bmp = readAll(finished.first().first().toString());
    EXPECT_EQ(u16(bmp, 28), 24);
    // The width follows the dialog's area, not the station's: 20 / 25.4 * 73 = 57.48, giving 57.
    EXPECT_EQ(qint32(u32(bmp, 18)), int(20 / 25.4 * 73));

    // Closing the dialog ends the scan without a file.
    ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::ScanWithDeviceOptions);
    ASSERT_TRUE(offered.wait(ScanTimeoutMs));
    QSignalSpy cancelled(&s.scanner, &ScannerSource::scanCancelled);
    // cancelScan ends the scan with scanCancelled; the scanner is free and no second file appears.
    s.scanner.cancelScan();
    ASSERT_TRUE(cancelled.wait(ScanTimeoutMs));
    EXPECT_FALSE(s.scanner.busy());
    EXPECT_EQ(s.inbox().size(), 1);
}
