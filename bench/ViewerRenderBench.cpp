// A window drag on a full detector image: a 3000 x 3000 16-bit image drawn
// into a 1500 x 1500 panel with a new window every redraw, by the station's
// renderer and by the DICOM library's renderer in the same run.
//
// Goals: at least 60 redraws per second, and at least four times the
// library's speed for the same 8-bit output.

#include "rendering/ImageRenderer.h"
#include "support/reference/ReferenceRenderer.h"

#include <benchmark/benchmark.h>

#include "DetectorImage.h"

#include <algorithm>
#include <vector>

using namespace station;

namespace {

using bench::ImageSide;
using bench::detectorPixels;
constexpr int PanelSide = 1500;


// A different window every redraw, as a right-button drag gives.
int dragWidth(std::int64_t frame) { return 3000 + int(frame % 97) * 40; }
int dragLevel(std::int64_t frame) { return 6000 + int(frame % 89) * 25; }

void reportRedraws(benchmark::State& state)
{
    state.counters["redraws/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Arguments: quality (1 fast, 3 fine), edge enhancement (0/1), threads, word target (0 grey, 1 32-bit).
void StationRenderer(benchmark::State& state)
{
    const ToolkitPixels pixels = detectorPixels();
    ToolkitDisplay display;
    display.fitToWindow = true;
    display.renderQuality = int(state.range(0));
    display.renderQualitySecond = display.renderQuality == 1 ? 1 : 4;
    if (state.range(1) != 0) {
        display.edgeStrength = 1.0;
        display.edgeLength = 9;
    }
    ImageRenderer renderer;
    renderer.setThreadCount(int(state.range(2)));
    const bool words = state.range(3) != 0;
    std::vector<quint8> raster(std::size_t(PanelSide) * PanelSide * (words ? 4 : 1));
    RenderTarget target;
    target.bits = raster.data();
    target.width = PanelSide;
    target.height = PanelSide;
    target.bytesPerLine = PanelSide * (words ? 4 : 1);
    target.format = words ? RenderTarget::Rgb32 : RenderTarget::Grey8;

    std::int64_t frame = 0;
    for (auto _ : state) {
        display.windowWidth = dragWidth(frame);
        display.windowLevel = dragLevel(frame);
        ++frame;
        renderer.render(pixels, display, target);
        benchmark::DoNotOptimize(raster.data());
        benchmark::ClobberMemory();
    }
    reportRedraws(state);
}

// A pan drag: the scroll moves every redraw, so the panel is sampled anew
// each time (also the cost of the first redraw after any zoom or scroll).
// Arguments: quality, edge enhancement.
void StationRendererPanning(benchmark::State& state)
{
    const ToolkitPixels pixels = detectorPixels();
    ToolkitDisplay display;
    display.zoom = 0.5;
    display.windowWidth = 5000;
    display.windowLevel = 7000;
    display.renderQuality = int(state.range(0));
    display.renderQualitySecond = display.renderQuality == 1 ? 1 : 4;
    if (state.range(1) != 0) {
        display.edgeStrength = 1.0;
        display.edgeLength = 9;
    }
    ImageRenderer renderer;
    renderer.setThreadCount(2);
    std::vector<quint8> raster(std::size_t(PanelSide) * PanelSide);
    RenderTarget target;
    target.bits = raster.data();
    target.width = PanelSide;
    target.height = PanelSide;
    target.bytesPerLine = PanelSide;
    std::int64_t frame = 0;
    for (auto _ : state) {
        display.scrollX = int(frame % 64) - 32;
        display.scrollY = int(frame % 48) - 24;
        ++frame;
        renderer.render(pixels, display, target);
        benchmark::DoNotOptimize(raster.data());
        benchmark::ClobberMemory();
    }
    reportRedraws(state);
}

// The library scaling the image and applying the window for every redraw
// (what a change of zoom or scroll costs it). Argument: interpolation
// (0 drops pixels like the fast quality, 1 averages like the fine one).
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
        const bool ok = reference.render(dragWidth(frame), dragLevel(frame), PanelSide, PanelSide,
                                         int(state.range(0)), out);
        ++frame;
        if (!ok) {
            state.SkipWithError("the library failed to render");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    reportRedraws(state);
}

// The library with the image scaled once beforehand: only the window per
// redraw, the least it needs for a pure window drag.
void LibraryWindowOnly(benchmark::State& state)
{
    ReferenceRenderer reference(detectorPixels());
    if (!reference.isValid() || !reference.prepare(PanelSide, PanelSide, int(state.range(0)))) {
        state.SkipWithError("the library refused the image");
        return;
    }
    std::vector<quint8> out;
    std::int64_t frame = 0;
    for (auto _ : state) {
        const bool ok = reference.renderPrepared(dragWidth(frame), dragLevel(frame), out);
        ++frame;
        if (!ok) {
            state.SkipWithError("the library failed to render");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    reportRedraws(state);
}

}  // namespace

BENCHMARK(StationRenderer)
    ->ArgNames({"quality", "edge", "threads", "rgb32"})
    ->Args({1, 0, 2, 0})
    ->Args({3, 0, 2, 0})
    ->Args({1, 1, 2, 0})
    ->Args({3, 1, 2, 0})
    ->Args({1, 0, 1, 0})
    ->Args({3, 0, 1, 0})
    ->Args({1, 1, 1, 0})
    ->Args({3, 1, 1, 0})
    ->Args({1, 0, 2, 1})
    ->Args({1, 1, 2, 1})
    ->Args({3, 1, 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(StationRendererPanning)
    ->ArgNames({"quality", "edge"})
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LibraryScaleAndWindow)->ArgName("interpolate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibraryWindowOnly)->ArgName("interpolate")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
