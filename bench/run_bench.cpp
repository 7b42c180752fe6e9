// The speed of a run as a teacher feels it, each figure against its floor measured in the same
// process, alternately, medians of --repetitions (default 7):
//  - run overhead: tir of height 9, 100 drops, pause 1 ms (1000 pauses) against 1000 bare
//    1 ms sleeps, each followed by one floor step;
//  - step cost: tir of height 9, 1000 drops, pause 0, per pause (10000: nine steps and the end
//    of each drop) against the floor step, a copy-only repaint of 16 x 16 pixels and the
//    pending events.
//  - paced run: tir of height 9, --paced-drops (default 50,000) drops, pause 0, against the
//    least such a run must do: ten rounds of the pending events and the drop's texts formatted
//    per drop, the window's changed parts repainted once per display frame;
//  - STOP: from a click on STOP during a pause-0 run to the end of tir, against a frame.
// To tell where the time goes: the first step of a drop (it erases the bars), a later step and
// a drop's end apart, the main window's own 16 x 16 flush, the floor step at a new place each
// time, and for both figures a second floor that also writes and repaints twelve bare line
// edits at each drop's end, as a run must.

#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "bench_window.h"

namespace {

constexpr int kHeight = 9;
constexpr int kOverheadDrops = 100, kStepDrops = 1000;

struct Phases {
    std::vector<double> first_step, later_step, drop_end;

    void add(const std::vector<double>& intervals) {
        std::vector<double> first, later, end;
        for (size_t k = 0; k < intervals.size(); ++k) {
            const size_t pause = k + 2, in_drop = (pause - 1) % (kHeight + 1);
            (in_drop == 0 ? first : in_drop == kHeight ? end : later).push_back(intervals[k]);
        }
        first_step.push_back(bench::median(first));
        later_step.push_back(bench::median(later));
        drop_end.push_back(bench::median(end));
    }
};

}  // namespace

int main(int argc, char** argv) try {
    const int repetitions = static_cast<int>(bench::option(argc, argv, "repetitions", 7));
    const int paced_drops = static_cast<int>(bench::option(argc, argv, "paced-drops", 50000));
    const int paced_repetitions = static_cast<int>(bench::option(argc, argv, "paced-repetitions", 3));
    bench::WindowBench b(argc, argv);
    const std::string platform = b.platform_name();
    std::printf("platform %s, %d repetitions, medians\n", platform.c_str(), repetitions);

    // A warm-up of each, so that caches and lazily made resources do not count.
    b.run_seconds(kHeight, 100, 0);
    b.floor_seconds(1000, 0);
    b.fields_floor_seconds(100, kHeight);
    b.form_flush_seconds(1000);

    const int overhead_pauses = kOverheadDrops * (kHeight + 1);
    const int step_pauses = kStepDrops * (kHeight + 1);
    std::vector<double> overhead_run, overhead_floor, overhead_fields_floor, step_run, step_floor,
        moving_floor, fields_floor, form_flush;
    Phases phases;
    for (int r = 0; r < repetitions; ++r) {
        overhead_floor.push_back(b.floor_seconds(overhead_pauses, 1));
        overhead_run.push_back(b.run_seconds(kHeight, kOverheadDrops, 1));
        overhead_fields_floor.push_back(b.fields_floor_seconds(kOverheadDrops, kHeight, 1));
        step_floor.push_back(b.floor_seconds(step_pauses, 0) / step_pauses);
        step_run.push_back(b.run_seconds(kHeight, kStepDrops, 0) / step_pauses);
        moving_floor.push_back(b.floor_seconds(step_pauses, 0, true) / step_pauses);
        fields_floor.push_back(b.fields_floor_seconds(kStepDrops, kHeight) / step_pauses);
        form_flush.push_back(b.form_flush_seconds(step_pauses) / step_pauses);
        phases.add(b.pause_intervals(kHeight, kStepDrops));
    }

    using bench::median;
    const auto us = [](const std::vector<double>& v) { return median(v) * 1e6; };
    std::printf("run overhead: tir %d drops at 1 ms: %.1f ms; floor (%d sleeps of 1 ms + floor "
                "steps): %.1f ms\n",
                kOverheadDrops, median(overhead_run) * 1e3, overhead_pauses,
                median(overhead_floor) * 1e3);
    std::printf("  floor with twelve fields written at each drop's end: %.1f ms\n",
                median(overhead_fields_floor) * 1e3);
    bench::print_ratio("run_overhead_" + platform, median(overhead_run) / median(overhead_floor),
                       1.03);
    bench::print_ratio("run_overhead_fields_floor_" + platform,
                       median(overhead_run) / median(overhead_fields_floor), 1.03);

    std::printf("step cost: tir %d drops at 0 ms: %.2f us per step; floor step: %.2f us\n",
                kStepDrops, us(step_run), us(step_floor));
    std::printf("  in a run: first step of a drop %.2f us, later steps %.2f us, drop's end %.2f us"
                " (medians)\n",
                us(phases.first_step), us(phases.later_step), us(phases.drop_end));
    std::printf("  the window's own 16 x 16 flush %.2f us; floor step at a new place each time "
                "%.2f us; floor with twelve fields written at each drop's end %.2f us per step\n",
                us(form_flush), us(moving_floor), us(fields_floor));
    bench::print_ratio("step_cost_" + platform, median(step_run) / median(step_floor), 1.10);
    bench::print_ratio("step_cost_fields_floor_" + platform,
                       median(step_run) / median(fields_floor), 1.10);

    // A run as fast as the screen can show, against its floor, taken in turn.
    std::vector<double> paced_run, paced_floor, stop;
    for (int r = 0; r < paced_repetitions; ++r) {
        paced_floor.push_back(b.paced_floor_seconds(paced_drops));
        paced_run.push_back(b.run_seconds(kHeight, paced_drops, 0));
    }
    for (int r = 0; r < repetitions; ++r) stop.push_back(b.stop_seconds(5000 + 37 * r));
    const double frame = std::chrono::duration<double>(b.frame_interval()).count();
    std::printf("paced run: tir %d drops at 0 ms: %.3f s; floor (ten rounds of events and the "
                "texts of each drop, one repaint a frame of %.1f ms): %.3f s\n",
                paced_drops, median(paced_run), frame * 1e3, median(paced_floor));
    bench::print_ratio("paced_run_" + platform, median(paced_run) / median(paced_floor), 2.5);
    std::printf("STOP: from the click to the end of tir %.2f ms (median); a frame %.1f ms\n",
                median(stop) * 1e3, frame * 1e3);
    bench::print_ratio("stop_" + platform, median(stop) / frame, 1.0);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "run_bench: %s\n", e.what());
    return 1;
}
