// Picture import plus DICOM write, against DCMTK's img2dcm converting the same
// pictures in the same run. Both write a complete DICOM file per iteration.
// Note that img2dcm puts a JPEG into the file as it is (encapsulated), while
// the station decodes it, as its images are written uncompressed.
#include "support/images/PictureFiles.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <vector>

extern char** environ;

using namespace station;

namespace {

struct Pictures {
    QTemporaryDir dir;
    QString tiff16, jpeg8, bmp8;

    Pictures()
    {
        tiff16 = dir.filePath(QStringLiteral("detector.tif"));
        jpeg8 = dir.filePath(QStringLiteral("scan.jpg"));
        bmp8 = dir.filePath(QStringLiteral("scan.bmp"));
        const test::Samples detector = test::patternSamples(3000, 3000, 1, 16383);
        const test::Samples scan = test::patternSamples(2000, 2500, 1, 255);
        if (!test::writeTiff(tiff16, detector, {16, false, false, 1, 254}) || !test::writeJpeg(jpeg8, scan, 90)
            || !test::writeBmp(bmp8, scan))
            std::abort();
    }
    QString output() const { return dir.filePath(QStringLiteral("out.dcm")); }
};

const Pictures& pictures()
{
    static const Pictures p;
    return p;
}

void importAndWrite(benchmark::State& state, const QString& picture)
{
    const QString out = pictures().output();
    for (auto _ : state) {
        ToolkitImage image;
        image.importPicture(picture);
        // Image creation asks for the range right after the import.
        benchmark::DoNotOptimize(image.largestPixelValue() - image.smallestPixelValue());
        image.writeDicom(out);
    }
}

// synced: the output is flushed to the disk afterwards, as the station's own
// write does before it reports success, so both give the same guarantee.
void img2dcm(benchmark::State& state, const QString& picture, const char* format, bool synced)
{
    const QByteArray in = picture.toLocal8Bit(), out = pictures().output().toLocal8Bit();
    std::vector<char*> argv = {const_cast<char*>("img2dcm"), const_cast<char*>("-i"), const_cast<char*>(format),
                               const_cast<char*>(in.constData()), const_cast<char*>(out.constData()), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "img2dcm", nullptr, nullptr, argv.data(), environ) != 0
            || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("img2dcm failed");
            break;
        }
        if (synced) {
            const int fd = open(out.constData(), O_RDONLY);
            if (fd < 0 || fsync(fd) != 0) {
                state.SkipWithError("fsync failed");
                break;
            }
            close(fd);
        }
    }
}

void BM_Station_Tiff16_3000x3000(benchmark::State& s) { importAndWrite(s, pictures().tiff16); }
void BM_Station_Jpeg8_2000x2500(benchmark::State& s) { importAndWrite(s, pictures().jpeg8); }
void BM_Station_Bmp8_2000x2500(benchmark::State& s) { importAndWrite(s, pictures().bmp8); }
void BM_Img2dcm_Jpeg8_2000x2500(benchmark::State& s) { img2dcm(s, pictures().jpeg8, "JPEG", false); }
void BM_Img2dcm_Bmp8_2000x2500(benchmark::State& s) { img2dcm(s, pictures().bmp8, "BMP", false); }
void BM_Img2dcmSynced_Jpeg8_2000x2500(benchmark::State& s) { img2dcm(s, pictures().jpeg8, "JPEG", true); }
void BM_Img2dcmSynced_Bmp8_2000x2500(benchmark::State& s) { img2dcm(s, pictures().bmp8, "BMP", true); }

}  // namespace

BENCHMARK(BM_Station_Tiff16_3000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Station_Jpeg8_2000x2500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Img2dcm_Jpeg8_2000x2500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Img2dcmSynced_Jpeg8_2000x2500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Station_Bmp8_2000x2500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Img2dcm_Bmp8_2000x2500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Img2dcmSynced_Bmp8_2000x2500)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
