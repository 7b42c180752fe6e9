// galton-sim's drops against a bare loop of the same draws on one core, timed in turn in the
// same process: the run on every core, then on one thread. Each figure is the median of five.
// The ratios are how many times as fast the tool is; their targets are minimums:
// 1.5 x the cores for the run on every core, 4 on one thread.
// Then the statistics of --height 9 --drops 1000 --stats, simulated p included (100000
// samples), on every core as the tool does them: at most 0.5 s.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "analysis/statistics.h"
#include "model/generator.h"
#include "model/simulation.h"
#include "model/streams.h"
#include "tools/parallel_drops.h"

namespace {

constexpr std::int32_t height = 9;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The draws of the run and the bin of each drop, one after the other.
std::array<std::int32_t, 10> bare_loop(std::int32_t drops) {
    model::Generator g;
    std::array<std::int32_t, 10> counts{};
    for (std::int32_t i = 0; i < drops; ++i) {
        std::uint32_t rights = 0;
        for (std::int32_t step = 0; step < height; ++step) {
            rights += g.draw(2);
        }
        ++counts[rights];
    }
    return counts;
}

std::array<std::int32_t, 10> tool_run(std::int32_t drops, int threads) {
    model::Generator g;
    model::Simulation s;
    s.hauteur_lache = height;
    galton_sim::run_drops_parallel(s, g, drops, threads);
    return s.effectifs;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // About 2 s for the bare loop on a machine of today.
    const std::int32_t drops = argc > 1 ? std::atoi(argv[1]) : 1 << 27;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<double> bare, all, one;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        const auto expected = bare_loop(drops);
        bare.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        const bool all_same = tool_run(drops, cores) == expected;
        all.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        const bool one_same = tool_run(drops, 1) == expected;
        one.push_back(seconds_since(start));
        if (!all_same || !one_same) {
            std::printf("galton_sim: the counts differ from the bare loop's\n");
            return 1;
        }
    }
    std::printf(
        "%d drops of height %d, vectors %s: bare loop %.3f s, %d threads %.3f s, "
        "1 thread %.3f s\n",
        drops, height, std::string(model::name(model::best_vector_width())).c_str(), median(bare),
        cores, median(all), median(one));
    std::printf("galton_sim: ratio %.2f (target %.2f)\n", median(bare) / median(all), 1.5 * cores);
    std::printf("galton_sim_one_thread: ratio %.2f (target 4.00)\n", median(bare) / median(one));

    model::Simulation first;
    first.hauteur_lache = height;
    model::Generator g;
    galton_sim::run_drops_parallel(first, g, 1000, cores);
    std::vector<double> stats, stats_one;
    double p = 0;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        p = analysis::statistics(height, first.effectifs, 1000, analysis::default_simulations,
                                 cores)
                .simule.value()
                .p;
        stats.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        analysis::statistics(height, first.effectifs, 1000, analysis::default_simulations, 1);
        stats_one.push_back(seconds_since(start));
    }
    std::printf(
        "statistics of 1000 drops of height %d, p-simule %.6f from %d samples: %d threads "
        "%.4f s, 1 thread %.4f s\n",
        height, p, analysis::default_simulations, cores, median(stats), median(stats_one));
    std::printf("galton_sim_simulated_p: %.4f s (target 0.5)\n", median(stats));
    return 0;
}
