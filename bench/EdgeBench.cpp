// The enhancement program "edge" on a full 3000 x 3000 16-bit detector image,
// whole process (start, read, enhance, write), at each strength; beside it
// DCMTK's dcmj2pnm rendering the same file (start, read, window, write), a
// floor for any read-process-write of that size, and the engine alone.
// Goal: edge under 300 ms per image.
#include "DetectorImage.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "enhancement/EnhancementJob.h"
#include "enhancement/EnhancementParameters.h"
#include "enhancement/MultiScaleEnhancer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace station;

namespace {

// The busiest shipped preset: six bands.
const QString kBodypart = QStringLiteral("Chest PA");

// A temporary station layout for the edge program: copies of the global and body-part parameter
// files for strengths 0 to 2, and one input image made from the shared detector samples.
struct BenchFolder {
    QTemporaryDir dir;
    QString input;

    BenchFolder()
    {
        // STATION_DIR is the path to the shipped files given at compile time; the copies keep
        // everything the program reads inside the temporary folder.
        const QString shipped = QStringLiteral(STATION_DIR);
        QDir().mkpath(dir.filePath("LUT/" + kBodypart));
        QDir().mkpath(dir.filePath("scans"));
        for (int s = 0; s < 3; ++s) {
            QFile::copy(shipped + "/" + EnhancementParameters::globalFileName(s),
                        dir.filePath(EnhancementParameters::globalFileName(s)));
            const QString par = "LUT/" + kBodypart + "/" + EnhancementParameters::parameterFileName(s);
            QFile::copy(shipped + "/" + par, dir.filePath(par));
        }
        ToolkitImage image;
        image.setPixels(bench::detectorPixels());
        image.setStudyUid(NewUID());
        image.setSeriesUid(NewUID());
        image.setInstanceUid(NewUID());
        image.setAttribute(tag::SOPClassUID, "1.2.840.10008.5.1.4.1.1.1");
        image.setAttribute(tag::Modality, "CR");
        input = dir.filePath("input.dcm");
        image.writeDicom(input);
    }

    QString job(int strength)
    {
        EnhancementJob job;
        job.inputPath = input;
        job.outputPath = dir.filePath("scans/result.dcm");
        job.width = bench::ImageSide;
        job.height = bench::ImageSide;
        job.parameterPath = dir.filePath("LUT/" + kBodypart + "/" + EnhancementParameters::parameterFileName(strength) +
                                         "/" + EnhancementParameters::globalFileName(strength));
        // One definition file per strength, edge0.def to edge2.def, written anew on each call; the
        // program gets its path as its only argument.
        const QString path = dir.filePath(QStringLiteral("edge%1.def").arg(strength));
        job.write(path);
        return path;
    }
};

BenchFolder& folder()
{
    // Built on first use; the benchmarks call folder() while building their arguments, before
    // their timed loop starts, so setting up the folder and writing the input are not timed.
    static BenchFolder f;
    return f;
}

void runProgram(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        // Each iteration starts a new process and allows it 60 s; a timeout or a nonzero exit code
        // stops this benchmark with the program's error output as the message.
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError(("failed: " + process.readAllStandardError()).constData());
            return;
        }
    }
}

void EdgeProgramWholeProcess(benchmark::State& state)
{
    // range(0) is the strength, 0, 1 or 2 from DenseRange; the label shows its name.
    const int strength = int(state.range(0));
    state.SetLabel(EnhancementParameters::strengthName(strength).toStdString());
    runProgram(state, QStringLiteral(STATION_DIR "/edge"), {folder().job(strength)});
}

void Dcmj2pnmWholeProcess(benchmark::State& state)
{
    // dcmj2pnm writes render.pgm in the same folder, overwritten on every iteration.
    runProgram(state, QStringLiteral("dcmj2pnm"), {folder().input, folder().dir.filePath("render.pgm")});
}

void EngineAlone(benchmark::State& state)
{
    const int strength = int(state.range(0));
    state.SetLabel(EnhancementParameters::strengthName(strength).toStdString());
    folder();
    const MultiScaleEnhancer enhancer(EnhancementParameters::load(
        QStringLiteral(STATION_DIR "/LUT/") + kBodypart + "/" + EnhancementParameters::parameterFileName(strength),
        QStringLiteral(STATION_DIR "/") + EnhancementParameters::globalFileName(strength)));
    // The output buffer matches the input and is made once, outside the loop; 16383 is the highest
    // 14-bit value.
    std::vector<quint16> out(bench::detectorWords().size());
    for (auto _ : state)
        enhancer.run(bench::detectorWords().data(), out.data(), bench::ImageSide, bench::ImageSide, 16383);
}

}  // namespace

// Exactly ten iterations each, in wall time, since the work is done in a child process whose time
// the benchmark thread's CPU time would not include.
BENCHMARK(EdgeProgramWholeProcess)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(Dcmj2pnmWholeProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(EngineAlone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

BENCHMARK_MAIN();
