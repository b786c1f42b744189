// One full repaint of a 1280 x 800 view per plot mode: a decoded 769-step scan that changes from repaint to
// repaint, grid "Both", an area with both output zones; also with the area or the zoom changing each time,
// and drawn in one pass for comparison.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define RUNNING_ON_VALGRIND 0
#endif

#include "link/codings.h"
#include "link/scan_decoder.h"
#include "null_scan_host.h"
#include "view/view_renderer.h"

namespace {

using NullHost = avz::bench::NullScanHost;

constexpr avz::Point kOrigin{640, 500};

// A scan of the model whose distances grow from base by 3 mm a step.
std::unique_ptr<avz::ScanFrame> decodedScan(int base) {
    static const avz::SensorModel model{"LDM-PT", 769, 270, 7, 5500, 384};
    std::string reply = "$G00";
    for (int i = 0; i < model.stepCount; ++i) reply += avz::encode3(static_cast<std::uint32_t>(base + 3 * i));
    reply += "0";
    avz::ScanContext ctx;
    ctx.model = &model;
    ctx.origin = kOrigin;
    ctx.panelWidth = 1280;
    ctx.panelHeight = 800;
    auto frame = std::make_unique<avz::ScanFrame>();
    avz::ScanRepaintState repaint;
    NullHost host;
    if (avz::handleScan(reply, ctx, *frame, repaint, host) != avz::ScanResult::Decoded) return nullptr;
    return frame;
}

void useScan(avz::ViewScene& s, const avz::ScanFrame& frame) {
    s.scan = &frame;
    s.steps = frame.stepCount;
    s.scanOutline = frame.scanPolygon.data();
    s.scanColour = frame.stateColour;
}

// Repaints timed so far. Under `valgrind --tool=callgrind --instr-atstart=no` only the timed loops are
// instrumented, in every thread (large fills run on Qt's thread pool), so the instructions counted divided by
// this number are the instructions of one repaint, whatever the load of the machine.
long g_repaints = 0;

// What changes from one timed repaint to the next.
enum class Change {
    Scan,         // a new scan, as while polling: only the scan is drawn again
    VertexDrag,   // and a vertex handle dragged by a pixel: the area is drawn again
    Zoom,         // and a zoom step: the area, the grid and its labels are drawn again
    SinglePass,   // a new scan, everything drawn in one pass as before the kept pictures
};

void BM_RepaintView1280x800(benchmark::State& state) {
    const std::array<std::unique_ptr<avz::ScanFrame>, 2> scans{decodedScan(2000), decodedScan(2600)};
    if (!scans[0] || !scans[1]) {
        state.SkipWithError("the reply was not decoded");
        return;
    }
    const auto change = static_cast<Change>(state.range(1));

    avz::ViewScene s;
    s.width = 1280;
    s.height = 800;
    s.origin = kOrigin;
    s.grid = avz::GridMode::Both;
    s.plot = static_cast<avz::PlotMode>(state.range(0));
    // A five-sided area 4 m wide and 4 m deep (50 pixels a metre); two vertices on the sensor.
    s.area.visible = true;
    const avz::Point vertices[7] = {{-100, -50}, {-100, -200}, {100, -200}, {100, -50}, {60, 0}, {0, 0}, {0, 0}};
    for (int i = 0; i < 7; ++i)
        s.area.vertexHandles[static_cast<std::size_t>(i)] =
            avz::Point{kOrigin.x + vertices[i].x - 5, kOrigin.y + vertices[i].y - 5};
    s.area.output2 = 3000;
    s.area.output2HandleTop = kOrigin.y - 150 - 3;
    s.area.output3 = 1500;
    s.area.output3HandleTop = kOrigin.y - 75 - 3;
    if (change == Change::VertexDrag) s.area.draggedVertex = 1;

    avz::ViewRenderer renderer;
    QImage image;
    // The first repaint loads the font and draws what stays; every later one is a new scan over the same view.
    useScan(s, *scans[1]);
    renderer.render(image, s);
    std::size_t next = 0;
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        useScan(s, *scans[next]);
        if (change == Change::VertexDrag) s.area.vertexHandles[1].x += next == 0 ? 1 : -1;
        if (change == Change::Zoom) s.mRate = next == 0 ? 12.5 : 0.0;
        next ^= 1;
        if (change == Change::SinglePass) avz::renderViewSinglePass(image, s);
        else renderer.render(image, s);
        benchmark::DoNotOptimize(image.constBits());
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    g_repaints += static_cast<long>(state.iterations());
}
BENCHMARK(BM_RepaintView1280x800)
    ->ArgNames({"plot", "change"})
    ->ArgsProduct({{static_cast<int>(avz::PlotMode::Area), static_cast<int>(avz::PlotMode::Frame),
                    static_cast<int>(avz::PlotMode::Lines), static_cast<int>(avz::PlotMode::Points)},
                   {static_cast<int>(Change::Scan), static_cast<int>(Change::VertexDrag),
                    static_cast<int>(Change::Zoom), static_cast<int>(Change::SinglePass)}})
    // Qt fills large shapes on its thread pool: the CPU time of every thread counts.
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Text needs a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (RUNNING_ON_VALGRIND) std::fprintf(stderr, "repaints instrumented: %ld\n", g_repaints);
    return 0;
}
