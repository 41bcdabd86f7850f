// 200 scheduled steps from a worklist node (wlmscpfs on loopback): the
// station's query against DCMTK's findscu asking the same identifier, in
// the same run. findscu runs with TCP_NODELAY=1 (Nagle off, as the station
// does), and once without it for reference. findscu's times include its
// process start; the station's query runs in the process that shows it.
#include "core/Logger.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitQuery.h"
#include "support/QueryPeers.h"
#include "worklist/WorklistEntry.h"
#include "worklist/WorklistIdentifier.h"
#include "worklist/WorklistLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace station;

namespace {

// The node holds this many scheduled steps, and each station benchmark fails its run unless
// exactly this many entries come back.
constexpr int Steps = 200;

// The steps below are all built with "XRAY1" and "CR", the same values these settings carry.
WorklistSettings settings(int port)
{
    WorklistSettings s;
    s.localAet = "XRAY1";
    s.remoteAet = test::WorklistNode::AeTitle;
    s.remoteIp = "127.0.0.1";
    s.remotePort = QString::number(port);
    s.station = "ROOM2";
    s.modality = "CR";
    return s;
}

test::WorklistNode& node()
{
    // The node starts on the first call, from main's check, before any benchmark runs, and every
    // benchmark then shares it and its port.
    static std::unique_ptr<test::WorklistNode> instance = [] {
        std::vector<test::ScheduledStep> steps;
        static std::vector<QByteArray> texts;  // the steps keep pointers into these
        // Reserving all Steps * 3 slots up front means no push_back reallocates the vector after a
        // pointer into it has been taken.
        texts.reserve(Steps * 3);
        for (int i = 0; i < Steps; ++i) {
            texts.push_back("P" + QByteArray::number(1000 + i));
            texts.push_back("ACC" + QByteArray::number(1000 + i));
            // Times start at 07:00 and advance two minutes a step: step 3 is "070600", step 199 is
            // "133800".
            texts.push_back(QTime(7, 0).addSecs(i * 120).toString("HHmmss").toLatin1());
            // Odd steps get "F" and even steps "M", and every step is scheduled for today.
            steps.push_back({"ISO_IR 100", QString("Müller-%1^Hans^Peter").arg(i), texts[texts.size() - 3].constData(),
                             "19600201", i % 2 ? "F" : "M", texts[texts.size() - 2].constData(), QDate::currentDate(),
                             texts.back().constData(), "XRAY1", "CR"});
        }
        return std::make_unique<test::WorklistNode>(steps);
    }();
    return *instance;
}

// findscu's -k arguments for the same identifier the station sends.
void keyArguments(const ToolkitDataset& dataset, const QString& prefix, QStringList& arguments)
{
    for (const ToolkitTag t : dataset.tags()) {
        // Example: group 0x8, element 0x50 becomes "0008,0050" (lowercase hex, four digits each).
        const QString path = prefix + QString("%1,%2").arg(t.group, 4, 16, QChar('0')).arg(t.element, 4, 16, QChar('0'));
        // A sequence gets no key of its own; each item's keys carry the sequence path plus "[n].".
        if (dataset.isSequence(t)) {
            int n = 0;
            for (const ToolkitDataset& item : dataset.items(t))
                keyArguments(item, path + QString("[%1].").arg(n++), arguments);
            continue;
        }
        // An empty value gives a bare key that asks for the value back; a filled one gives
        // "path=value" to match on.
        const QString value = t == tag::SpecificCharacterSet ? QStringLiteral("ISO_IR 100") : dataset.text(t);
        arguments << "-k" << (value.isEmpty() ? path : path + "=" + value);
    }
}

void StationQuery(benchmark::State& state)
{
    const DicomPeer peer{"127.0.0.1", node().port(), test::WorklistNode::AeTitle, "XRAY1"};
    // The query and the identifier are built outside the timed loop, so only run() and the
    // conversion into entries are timed.
    const ToolkitQuery query(peer, NetworkTimeouts{}, ToolkitQuery::Level::Worklist);
    const ToolkitDataset identifier = WorklistIdentifier::build(settings(node().port()), QDate::currentDate());
    for (auto _ : state) {
        QList<WorklistEntry> entries;
        for (const ToolkitDataset& match : query.run(identifier))
            entries.append(WorklistEntry::fromMatch(match));
        if (entries.size() != Steps)
            state.SkipWithError("not every step arrived");
        benchmark::DoNotOptimize(entries);
    }
}

// The whole way the window takes: the loader's thread and its signal.
void StationLoader(benchmark::State& state)
{
    const Logger logger(QDir::tempPath());
    WorklistLoader loader(settings(node().port()), NetworkTimeouts{}, QString(), logger);
    for (auto _ : state) {
        // A new event loop each iteration: the lambda quits it when loaded arrives, so the time
        // includes the loader's thread and the signal's delivery.
        QEventLoop loop;
        qsizetype count = 0;
        const auto connection = QObject::connect(&loader, &WorklistLoader::loaded, &loop,
                                                 [&](const QList<WorklistEntry>& entries) {
                                                     count = entries.size();
                                                     loop.quit();
                                                 });
        loader.load(QDate::currentDate());
        loop.exec();
        // Disconnecting stops a later loaded signal from calling a lambda whose loop and count
        // references belong to an ended iteration.
        QObject::disconnect(connection);
        if (count != Steps)
            state.SkipWithError("not every step arrived");
    }
}

void Findscu(benchmark::State& state, bool noDelay)
{
    QStringList arguments{"-W", "-aet", "XRAY1", "-aec", test::WorklistNode::AeTitle};
    // The identifier is the one StationQuery sends, built from the same settings and date.
    keyArguments(WorklistIdentifier::build(settings(node().port()), QDate::currentDate()), QString(), arguments);
    arguments << "127.0.0.1" << QString::number(node().port());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing the variable keeps an inherited TCP_NODELAY from turning Nagle off in the reference
    // run.
    if (noDelay)
        environment.insert("TCP_NODELAY", "1");
    else
        environment.remove("TCP_NODELAY");
    for (auto _ : state) {
        QProcess findscu;
        findscu.setProcessEnvironment(environment);
        findscu.setProcessChannelMode(QProcess::MergedChannels);
        findscu.start("findscu", arguments);
        // A run that does not finish within 30 s is not waited for further; its exit code is then
        // checked as it stands.
        findscu.waitForFinished(30000);
        if (findscu.exitCode() != 0)
            state.SkipWithError("findscu failed");
    }
}

}  // namespace

// Real time is measured because findscu works in another process and the loader in another thread,
// and this thread's CPU time would miss both.
BENCHMARK(StationQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(StationLoader)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(Findscu, TCP_NODELAY_1, true)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(Findscu, Nagle_on, false)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    // The application object exists before node() starts the worklist node, and if the node is not
    // listening the run ends with status 1 before any benchmark.
    QCoreApplication app(argc, argv);
    if (!node().isListening()) {
        std::fprintf(stderr, "wlmscpfs did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
