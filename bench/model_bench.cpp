// Cost of the drop model: one tirer_sens against the bare draw it wraps, and one drop of
// height 9 with its frequencies against the same work written out by hand (nine bare draws, the
// bin, ten percentages and their sum in long double). After the benchmarks: the ratio of the
// first two, whose target is 1.2, and the figures of the drop.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/recording_reporter.h"
#include "model/generator.h"
#include "model/run.h"
#include "model/simulation.h"

namespace {

void BM_bare_draw(benchmark::State& state) {
    model::Generator generator;
    for (auto _ : state) {
        benchmark::DoNotOptimize(generator.draw(2));
    }
}
BENCHMARK(BM_bare_draw);

void BM_tirer_sens(benchmark::State& state) {
    model::Generator generator;
    model::Simulation s;
    for (auto _ : state) {
        s.tirer_sens(generator);
        benchmark::DoNotOptimize(s.deplacement);
    }
}
BENCHMARK(BM_tirer_sens);

void BM_drop_height_9(benchmark::State& state) {
    model::Generator generator;
    model::Simulation s;
    s.hauteur_lache = 9;
    s.remettre_a_zero();
    std::int32_t n = 0;
    for (auto _ : state) {
        if (n == 1000000) {  // keep the counts of a plausible run
            s.remettre_a_zero();
            n = 0;
        }
        model::drop_one(s, generator, ++n);
        benchmark::DoNotOptimize(s.somme);
    }
}
BENCHMARK(BM_drop_height_9);

void BM_bare_drop_height_9(benchmark::State& state) {
    model::Generator generator;
    std::array<std::int32_t, 10> counts{};
    std::array<double, 10> percentages{};
    std::int32_t n = 0;
    for (auto _ : state) {
        if (n == 1000000) {
            counts.fill(0);
            n = 0;
        }
        ++n;
        std::int32_t d = 0;
        for (int step = 0; step < 9; ++step) d += 2 * static_cast<std::int32_t>(generator.draw(2)) - 1;
        ++counts[static_cast<std::size_t>((d + 9) / 2)];
        for (std::size_t k = 0; k < 10; ++k)
            percentages[k] = static_cast<double>(static_cast<long double>(counts[k]) / n * 100);
        long double total = percentages[0];
        for (std::size_t k = 1; k < 10; ++k) total += percentages[k];
        benchmark::DoNotOptimize(static_cast<double>(total));
    }
}
BENCHMARK(BM_bare_drop_height_9);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto time = [&](const char* name) { return reporter.time(name); };
    const double bare = time("BM_bare_draw"), wrapped = time("BM_tirer_sens");
    const double drop = time("BM_drop_height_9"), bare_drop = time("BM_bare_drop_height_9");
    if (bare_drop > 0)
        std::printf("a drop of height 9: %.1f ns, by hand %.1f ns (%.2f times)\n", drop,
                    bare_drop, drop / bare_drop);
    if (bare > 0) std::printf("model_draw: ratio %.3f (target 1.20)\n", wrapped / bare);
    return 0;
}
