// Cost of the drop model: one tirer_sens against the bare draw it wraps, and one drop of
// height 9 with its frequencies. After the benchmarks the ratio of the first two is printed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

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

// Passes everything on to the console and keeps the time per iteration of each benchmark:
// the median when repetitions are asked for, the single run otherwise.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own console output does by default.
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = run.GetAdjustedCPUTime();
                medians[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !medians[name]) {
                times[name] = run.GetAdjustedCPUTime();
            }
        }
    }
    std::map<std::string, double> times;

private:
    std::map<std::string, bool> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto bare = reporter.times.find("BM_bare_draw");
    const auto wrapped = reporter.times.find("BM_tirer_sens");
    if (bare != reporter.times.end() && wrapped != reporter.times.end() && bare->second > 0) {
        std::printf("model_draw: ratio %.2f (target 1.2)\n", wrapped->second / bare->second);
    }
    return 0;
}
