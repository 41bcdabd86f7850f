// Load test of the inbox: another process writes N 16-bit TIFF pictures into
// a station's scan folder (every k-th one slowly, in chunks with pauses longer
// than a tick) while the watcher ticks; afterwards every picture must be
// exactly one intact DICOM image and the inbox empty.
//
//   inbox-load run   [--count N] [--width W] [--height H] [--slow-every K] [--tick-ms T]
//   inbox-load write <folder> <count> <width> <height> <slow-every>   (the writer process)
#include "acquisition/AcquisitionSession.h"
#include "core/SettingsPersistence.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <set>
#include <tiffio.h>
#include <vector>

namespace {

// Pixel (0,0) carries the picture's index, so the checker can tell which picture a DICOM file came
// from. Every other pixel follows a pattern that depends on the index: for index 7 at x=2, y=1 it
// is (6+5+7)%4096 = 18.
std::uint16_t sample(int index, int x, int y) { return x == 0 && y == 0 ? std::uint16_t(index) : std::uint16_t((x * 3 + y * 5 + index) % 4096); }

// One picture as an uncompressed TIFF in memory, written out by the caller.
QByteArray tiffBytes(int index, int width, int height)
{
    // libtiff writes to a path, so the picture goes into a scratch file whose bytes are read back.
    // The scratch folder is removed when dir goes out of scope.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("p.tif"));
    TIFF* tif = TIFFOpen(path.constData(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<std::uint16_t> row(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[x] = sample(index, x, y);
        // One scanline per row, in ascending row order, sample plane 0 (contiguous).
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    // TIFFClose finishes the file, so it must come before the bytes are read back.
    TIFFClose(tif);
    QFile f(dir.filePath("p.tif"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

int writer(const QString& folder, int count, int width, int height, int slowEvery)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray data = tiffBytes(i, width, height);
        // Names are zero-padded to five digits, e.g. i=42 gives exposure_00042.tif.
        QFile file(QDir(folder).filePath(QStringLiteral("exposure_%1.tif").arg(i, 5, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // With slowEvery=50, pictures 0, 50, 100 and so on are slow; 0 turns slow writes off.
        if (slowEvery > 0 && i % slowEvery == 0) {
            // A slow device: three chunks, pausing longer than a tick between them.
            const qsizetype third = data.size() / 3;
            file.write(data.left(third));
            file.flush();
            // A pause longer than the default 1000 ms tick lets a tick fall between chunks, while
            // the file is only partly written.
            QThread::msleep(1300);
            file.write(data.mid(third, third));
            file.flush();
            QThread::msleep(1300);
            file.write(data.mid(2 * third));
        } else {
            file.write(data);
        }
        file.close();
    }
    return 0;
}

int run(int count, int width, int height, int slowEvery, int tickMs)
{
    QTemporaryDir dir;
    const QString app = dir.filePath("station");
    QDir().mkpath(app);
    // Points the config home into the temporary folder, so the station's settings are read from
    // and written there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    station::StationContext ctx(app, dir.filePath("config/Plenex/Plenex.ini"));
    QFile::copy(QStringLiteral(STATION_TEMPLATE), app + "/defaultlocal.mdb");
    const QString built = QFileInfo(QStringLiteral(STATION_TEMPLATE)).absolutePath();
    QFile::link(built + "/corvana-decode-check", app + "/corvana-decode-check");
    station::SettingsPersistence::LoadSettings(ctx.store, app, ctx.settings);
    ctx.folders.createStartFolders(ctx.settings.ImageStore);
    ctx.folders.ensurePatientDatabase();
    // The session is built only after the folders and the patient database exist.
    station::AcquisitionSession session(ctx);
    session.panel.setValue(station::PatientPanel::LastName, "Load");
    session.panel.setValue(station::PatientPanel::PatientID, "LOAD-1");

    QProcess child;
    // Starts this same executable in "write" mode, so pictures arrive from a separate process, as
    // main dispatches.
    child.start(QCoreApplication::applicationFilePath(),
                {"write", ctx.folders.scanFolder(), QString::number(count), QString::number(width),
                 QString::number(height), QString::number(slowEvery)});
    if (!child.waitForStarted())
        return 2;

    QElapsedTimer clock;
    clock.start();
    // Ten-minute cap, so a stuck inbox ends the run instead of hanging it.
    const qint64 limitMs = 600000;
    while (clock.elapsed() < limitMs) {
        const qint64 tickStart = clock.elapsed();
        // One watcher tick per pass.
        session.watcher.Timer1_Timer();
        const bool writerDone = child.state() == QProcess::NotRunning || child.waitForFinished(0);
        // The loop stops only when the writer has exited and the scan folder holds no files; an
        // empty folder alone could just be a gap between pictures.
        if (writerDone && QDir(ctx.folders.scanFolder()).entryList(QDir::Files).isEmpty())
            break;
        // Sleeps only what is left of the tick; a tick that took longer than tickMs gets no sleep.
        const qint64 rest = tickMs - (clock.elapsed() - tickStart);
        if (rest > 0)
            QThread::msleep(rest);
    }
    const double seconds = clock.elapsed() / 1000.0;
    // Needed when the loop ended by the time limit with the writer still running.
    child.waitForFinished();

    // Every picture once, complete.
    const QStringList files = QDir(ctx.settings.ImageStore).entryList({"*.dcm"}, QDir::Files);
    std::set<int> seen;
    int bad = 0, doubled = 0;
    for (const QString& f : files) {
        try {
            const station::ToolkitImage image = station::ToolkitImage::readDicom(ctx.settings.ImageStore + f);
            const station::ToolkitPixels px = image.pixels();
            if (image.width() != width || image.height() != height) {
                ++bad;
                continue;
            }
            // Pixels are read as 16-bit values; the first one gives back the picture's index.
            const auto* values = reinterpret_cast<const std::uint16_t*>(px.data);
            const int index = values[0];
            bool intact = true;
            // Checks every 7th row and every 3rd column. The last pixel is checked separately,
            // which catches a picture cut short at its end.
            for (int y = 0; y < height && intact; y += 7)
                for (int x = 0; x < width && intact; x += 3)
                    intact = values[std::size_t(y) * width + x] == sample(index, x, y);
            intact = intact && values[std::size_t(height) * width - 1] == sample(index, width - 1, height - 1);
            if (!intact)
                ++bad;
            else if (!seen.insert(index).second)
                ++doubled;
        } catch (...) {
            // Any file that cannot be read or decoded counts as bad.
            ++bad;
        }
    }
    const int failed = int(QDir(ctx.folders.scanFailedFolder()).entryList(QDir::Files).size());
    const int left = int(QDir(ctx.folders.scanFolder()).entryList(QDir::Files).size());
    // Indices never seen intact count as lost.
    const int lost = count - int(seen.size());
    std::printf("pictures=%d size=%dx%d images=%lld intact=%zu truncated_or_bad=%d doubled=%d lost=%d failed=%d "
                "left_in_inbox=%d seconds=%.1f images_per_second=%.2f\n",
                count, width, height, static_cast<long long>(files.size()), seen.size(), bad, doubled, lost, failed,
                left, seconds, count / seconds);
    // Passing also needs exactly count DICOM files in the image store.
    const bool ok = files.size() == count && bad == 0 && doubled == 0 && lost == 0 && failed == 0 && left == 0;
    std::printf("%s\n", ok ? "1 passed, 0 failed" : "0 passed, 1 failed");
    return ok ? 0 : 1;
}

int option(const QStringList& args, const QString& name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    // Takes the argument after the option name. If the name is absent or last, the fallback is
    // used; a non-numeric value gives 0.
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Writer mode needs the program name, "write" and five values.
    if (args.size() >= 7 && args[1] == QLatin1String("write"))
        return writer(args[2], args[3].toInt(), args[4].toInt(), args[5].toInt(), args[6].toInt());
    return run(option(args, "--count", 500), option(args, "--width", 1000), option(args, "--height", 1000),
               option(args, "--slow-every", 50), option(args, "--tick-ms", 1000));
}
