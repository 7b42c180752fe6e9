// A console reporter that also keeps each benchmark's time per iteration, for the figures and
// ratios a benchmark prints after its runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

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
    // 0 for a benchmark that did not run.
    double time(const std::string& name) const {
        const auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> times;

private:
    std::map<std::string, bool> medians;
};


}  // namespace bench
