// The drawing of one step of a run on the two canvases, without Qt: the ball erased and drawn
// again one row lower, the bars erased (lime on lime after a drop's first step), then what the
// flush would take. Against a floor of the same pixel count written by plain loops. After the
// benchmarks: the step's time, whose target is absolute, and its ratio to that floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/recording_reporter.h"
#include "model/simulation.h"
#include "platform/canvas.h"
#include "views/board_view.h"
#include "views/histogram_view.h"

namespace {

using platform::Bitmap;
using platform::TCanvas;

// The board and the histogram at their designed sizes, the bars of a run of height 9 drawn.
struct Boxes {
    Bitmap board{300, 300}, histo{300, 100};
    TCanvas planche{board}, histogramme{histo};
    model::Simulation s;

    Boxes() {
        s.mesurer_zones(300, 300, 300, 100);
        views::dessiner_planche(planche, s);
        views::effacer_histogramme(histogramme, s);
        // Binomial percentages of height 9, rounded as a long run shows them.
        s.frequences = {0.2, 1.8, 7.0, 16.4, 24.6, 24.6, 16.4, 7.0, 1.8, 0.2};
        views::effacer_barres(histogramme, s);
        s.position_depart(9);
        views::dessiner_bille(planche, s, platform::clBlue);
        planche.take_dirty();
        histogramme.take_dirty();
    }
};

void BM_step_drawing(benchmark::State& state) {
    Boxes b;
    int row = 0;
    for (auto _ : state) {
        views::effacer_bille(b.planche, b.s);
        if (++row == 9) {  // back to the start, as at the end of a drop
            row = 0;
            b.s.position_depart(9);
        } else {
            b.s.avancer_bille(row % 2 ? 1 : -1);
        }
        views::dessiner_bille(b.planche, b.s, platform::clBlue);
        views::effacer_barres(b.histogramme, b.s);
        benchmark::DoNotOptimize(b.planche.take_dirty());
        benchmark::DoNotOptimize(b.histogramme.take_dirty());
    }
}
BENCHMARK(BM_step_drawing);

// The pixels that a step's drawing covers, two discs' boxes and the bars, each written with a
// plain fill of one row at a time.
void BM_step_pixels_floor(benchmark::State& state) {
    Boxes b;
    std::vector<std::uint32_t> board(300 * 300), histo(300 * 100);
    for (auto _ : state) {
        for (int disc = 0; disc < 2; ++disc)
            for (int y = 0; y < 16; ++y)
                std::fill_n(board.begin() + (14 + 30 * disc + y) * 300 + 142, 16, 0xFF00FF00u ^ disc);
        for (int k = 0; k < 10; ++k) {
            const int top = 100 - static_cast<int>(b.s.frequences[k] + 0.5);
            for (int y = top; y < 100; ++y) std::fill_n(histo.begin() + y * 300 + 30 * k, 30, 0xFF00FF00u);
        }
        benchmark::DoNotOptimize(board.data());
        benchmark::DoNotOptimize(histo.data());
    }
}
BENCHMARK(BM_step_pixels_floor);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto time = [&](const char* name) { return reporter.time(name); };
    const double step = time("BM_step_drawing"), floor = time("BM_step_pixels_floor");
    if (step > 0 && floor > 0)
        std::printf("a step's drawing: %.0f ns, the floor's plain fills %.0f ns (%.2f times)\n",
                    step, floor, step / floor);
    if (step > 0) std::printf("drawing_step: %.0f ns (target 500 ns)\n", step);
    return 0;
}
