// Storage on loopback, the station against DCMTK's own tools in the same run:
//  - sending 1 x 18 MB and 100 x 1 MB images (one association per image, as
//    the station sends) to one storescp, against storescu; DCMTK's tools all
//    run with TCP_NODELAY=1 (Nagle off), the station switches it off itself;
//    the receiving storescp discards what it gets (--ignore) so that only
//    the sender is measured; storescu's times include its process start;
//  - receiving 100 x 1 MB images from storescu (one association)
//    into the station's inbox (written, flushed, renamed) against storescp
//    writing the same files into a folder on the same disk.
// Every side reads its images from files, as a send from the strip does; the
// station's send of an image already in memory (the one on screen) is shown too.
#include "core/Logger.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/StorageSend.h"
#include "dicom_toolkit/StorageService.h"
#include "support/NetworkPeers.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace station;

namespace {

constexpr int SmallCount = 100;

struct Files {
    QTemporaryDir dir;
    QString large;
    QStringList small;
    qint64 largeBytes = 0;
    qint64 smallBytes = 0;
};

QString writeImage(const QString& path, int side)
{
    std::vector<quint16> values(std::size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            values[std::size_t(y) * side + x] = quint16((x * 7 + y * 13 + (x ^ y)) & 0x3FFF);
    ToolkitImage image;
    image.setPixels({values.data(), side, side, 1, 1, 16, 14, false});
    image.setAttribute(0x0008, 0x0016, QStringLiteral("1.2.840.10008.5.1.4.1.1.1"));
    image.setInstanceUid(NewUID());
    image.setStudyUid(NewUID());
    image.setSeriesUid(NewUID());
    image.setAttribute(0x0008, 0x0060, QStringLiteral("CR"));
    image.setAttribute(0x0010, 0x0010, QStringLiteral("Bench^Mark"));
    image.writeDicom(path, ToolkitImage::explicitLittleEndian());
    return path;
}

Files& files()
{
    static Files f = [] {
        Files made;
        made.large = writeImage(made.dir.filePath("large.dcm"), 3000);  // 18 MB of pixels
        made.largeBytes = QFileInfo(made.large).size();
        for (int i = 0; i < SmallCount; ++i) {
            made.small << writeImage(made.dir.filePath(QStringLiteral("small%1.dcm").arg(i)), 724);  // 1 MB
            made.smallBytes += QFileInfo(made.small.last()).size();
        }
        return made;
    }();
    return f;
}

QProcessEnvironment noDelay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TCP_NODELAY", "1");
    return environment;
}

// DCMTK's tools leave Nagle's algorithm on unless told by TCP_NODELAY; every
// tool of this run is told. The station's own process is not: it switches
// Nagle off itself, which is what is measured.
std::unique_ptr<test::PeerProcess> startTool(const QStringList& arguments)
{
    qputenv("TCP_NODELAY", "1");
    auto tool = std::make_unique<test::PeerProcess>("storescp", arguments);
    qunsetenv("TCP_NODELAY");
    return tool;
}

// The node the sends go to.
test::PeerProcess& receiver()
{
    static std::unique_ptr<test::PeerProcess> storescp = startTool({"--ignore"});
    return *storescp;
}

DicomPeer peer(int port)
{
    return DicomPeer{"127.0.0.1", port, "ARCHIVE", "CORVANA"};
}

bool runStorescu(int port, const QStringList& paths)
{
    QProcess storescu;
    storescu.setProcessEnvironment(noDelay());
    storescu.setProcessChannelMode(QProcess::MergedChannels);
    storescu.start("storescu", QStringList{"-aec", "ARCHIVE", "127.0.0.1", QString::number(port)} + paths);
    return storescu.waitForFinished(120000) && storescu.exitCode() == 0;
}

void StationSendLarge(benchmark::State& state)
{
    for (auto _ : state) {
        const ToolkitImage image = ToolkitImage::readDicom(files().large);
        if (!StorageSend::send(image, peer(receiver().port()), NetworkTimeouts{}).stored())
            state.SkipWithError("not stored");
    }
    state.SetBytesProcessed(state.iterations() * files().largeBytes);
}

// The image already in memory, as the single send of the image on screen.
void StationSendLargeInMemory(benchmark::State& state)
{
    const ToolkitImage image = ToolkitImage::readDicom(files().large);
    for (auto _ : state)
        if (!StorageSend::send(image, peer(receiver().port()), NetworkTimeouts{}).stored())
            state.SkipWithError("not stored");
    state.SetBytesProcessed(state.iterations() * files().largeBytes);
}

void StorescuSendLarge(benchmark::State& state)
{
    for (auto _ : state)
        if (!runStorescu(receiver().port(), {files().large}))
            state.SkipWithError("storescu failed");
    state.SetBytesProcessed(state.iterations() * files().largeBytes);
}

// One association per image.
void StationSendSmall(benchmark::State& state)
{
    for (auto _ : state)
        for (const QString& path : files().small) {
            const ToolkitImage image = ToolkitImage::readDicom(path);
            if (!StorageSend::send(image, peer(receiver().port()), NetworkTimeouts{}).stored())
                state.SkipWithError("not stored");
        }
    state.SetItemsProcessed(state.iterations() * SmallCount);
    state.SetBytesProcessed(state.iterations() * files().smallBytes);
}

// storescu, a process and an association per image.
void StorescuSendSmallOneByOne(benchmark::State& state)
{
    for (auto _ : state)
        for (const QString& path : files().small)
            if (!runStorescu(receiver().port(), {path}))
                state.SkipWithError("storescu failed");
    state.SetItemsProcessed(state.iterations() * SmallCount);
    state.SetBytesProcessed(state.iterations() * files().smallBytes);
}

// storescu, all 100 on one association (for reference).
void StorescuSendSmallOneAssociation(benchmark::State& state)
{
    for (auto _ : state)
        if (!runStorescu(receiver().port(), files().small))
            state.SkipWithError("storescu failed");
    state.SetItemsProcessed(state.iterations() * SmallCount);
    state.SetBytesProcessed(state.iterations() * files().smallBytes);
}

void StationReceive(benchmark::State& state)
{
    QTemporaryDir station(QDir::tempPath() + "/storage-bench-XXXXXX");
    const QString inbox = station.filePath("scans");
    QDir().mkpath(inbox);
    const Logger logger(station.path());
    StorageService service(inbox, logger);
    const int port = test::freeLoopbackPort();
    service.listen(port);
    for (auto _ : state) {
        if (!runStorescu(port, files().small))
            state.SkipWithError("storescu failed");
        state.PauseTiming();
        if (QDir(inbox).entryList(QDir::Files).size() != SmallCount)
            state.SkipWithError("not every image arrived");
        QDir(inbox).removeRecursively();
        QDir().mkpath(inbox);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SmallCount);
    state.SetBytesProcessed(state.iterations() * files().smallBytes);
}

void StorescpReceive(benchmark::State& state)
{
    QTemporaryDir folder(QDir::tempPath() + "/storage-bench-XXXXXX");
    const QString received = folder.filePath("received");
    QDir().mkpath(received);
    const std::unique_ptr<test::PeerProcess> storescp = startTool({"--output-directory", received});
    for (auto _ : state) {
        if (!runStorescu(storescp->port(), files().small))
            state.SkipWithError("storescu failed");
        state.PauseTiming();
        if (QDir(received).entryList(QDir::Files).size() != SmallCount)
            state.SkipWithError("not every image arrived");
        QDir(received).removeRecursively();
        QDir().mkpath(received);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SmallCount);
    state.SetBytesProcessed(state.iterations() * files().smallBytes);
}

}  // namespace

BENCHMARK(StationSendLarge)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(StationSendLargeInMemory)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(StorescuSendLarge)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(StationSendSmall)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(StorescuSendSmallOneByOne)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(StorescuSendSmallOneAssociation)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(StationReceive)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(StorescpReceive)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    files();
    if (!receiver().isListening()) {
        std::fprintf(stderr, "storescp did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
