// The right-button window drag as the user does it: every frame a mouse move
// with the right button held goes through the viewer tools (new window,
// window label, view state) and the main viewer paints itself, on a
// 3000 x 3000 16-bit image fitted into a 1500 x 1500 viewer, with and
// without display-time edge enhancement. In the same run the DICOM library
// renders the same window changes as a yardstick.
//
// Goal: 60 frames per second with edge enhancement on.

#include "core/StationContext.h"
#include "support/reference/ReferenceRenderer.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "viewing/widgets/ViewerTools.h"

#include <QApplication>
#include <QWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "DetectorImage.h"

#include <algorithm>
#include <vector>

using namespace station;

namespace {

using bench::ImageSide;
using bench::detectorPixels;
constexpr int ViewerSide = 1500;


// A mouse path to and fro, so that the window changes every frame.
QPoint dragPoint(std::int64_t frame)
{
    const int step = int(frame % 200);
    const int offset = step < 100 ? step : 200 - step;
    return QPoint(600 + offset * 3, 700 - offset * 2);
}

void reportFrames(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Argument: edge enhancement (0 off, 1 strength 1.0 over 9 x 9).
void ViewerToolsWindowDrag(benchmark::State& state)
{
    QTemporaryDir folder;
    StationContext context(folder.path(), folder.path() + QStringLiteral("/settings.ini"));
    DicomViewer viewer;
    viewer.resize(ViewerSide, ViewerSide);
    viewer.show();
    // Painting needs an exposed window.
    for (int i = 0; i < 100 && !(viewer.windowHandle() && viewer.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!viewer.windowHandle() || !viewer.windowHandle()->isExposed()) {
        state.SkipWithError("the viewer's window is not exposed");
        return;
    }
    ToolkitImage image;
    image.setPixels(detectorPixels());
    image.setAttribute(0x0019, 0x0025, QStringLiteral("16383"));
    ToolkitDisplay& d = image.display();
    d.fitToWindow = true;
    if (state.range(0) != 0) {
        d.edgeStrength = 1.0;
        d.edgeLength = 9;
    }
    image.labels() = QList<ToolkitLabel>(17);  // a full overlay set: the window label is rewritten each frame
    viewer.addImage(image);
    ViewerTools tools(context);
    tools.attach(&viewer);
    viewer.repaint();

    tools.DoMouseDownEvent(Qt::RightButton, Qt::NoModifier, QPoint(600, 700));
    std::int64_t frame = 0;
    for (auto _ : state) {
        tools.DoMouseMoveEvent(Qt::RightButton, Qt::NoModifier, dragPoint(++frame));
        viewer.repaint();  // paint now, as the event loop would for the move
    }
    tools.DoMouseUpEvent(Qt::RightButton, Qt::NoModifier, dragPoint(frame));
    if (image.display().renderQuality != 3)
        state.SkipWithError("the drag did not end");
    // The last frame on screen shows the last window: the drag really painted.
    const int centre = viewer.grab().toImage().pixel(ViewerSide / 2, ViewerSide / 2) & 0xFF;
    state.counters["centre grey"] = centre;
    reportFrames(state);
}

// The library scaling and windowing the image for every frame.
void LibraryScaleAndWindow(benchmark::State& state)
{
    ReferenceRenderer reference(detectorPixels());
    if (!reference.isValid()) {
        state.SkipWithError("the library refused the image");
        return;
    }
    std::vector<quint8> out;
    std::int64_t frame = 0;
    for (auto _ : state) {
        const QPoint p = dragPoint(++frame);
        if (!reference.render(3000 + 8 * p.x(), 6000 - 8 * p.y(), ViewerSide, ViewerSide, 0, out)) {
            state.SkipWithError("the library failed to render");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    reportFrames(state);
}

// The library with the image scaled once: only the window each frame.
void LibraryWindowOnly(benchmark::State& state)
{
    ReferenceRenderer reference(detectorPixels());
    if (!reference.isValid() || !reference.prepare(ViewerSide, ViewerSide, 0)) {
        state.SkipWithError("the library refused the image");
        return;
    }
    std::vector<quint8> out;
    std::int64_t frame = 0;
    for (auto _ : state) {
        const QPoint p = dragPoint(++frame);
        if (!reference.renderPrepared(3000 + 8 * p.x(), 6000 - 8 * p.y(), out)) {
            state.SkipWithError("the library failed to render");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    reportFrames(state);
}

}  // namespace

BENCHMARK(ViewerToolsWindowDrag)->ArgName("edge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibraryScaleAndWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibraryWindowOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
