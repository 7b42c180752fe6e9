// The three forms of galton-sim's output. Text is what the tool has always printed; CSV and
// JSON give the same numbers with every digit needed to read back the same double.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "analysis/statistics.h"
#include "model/simulation.h"

namespace galton_sim {

enum class Format { text, csv, json };

struct RunResult {
    std::int32_t number = 0;
    model::Simulation s;  // its counts, frequencies, sum and results
    std::optional<analysis::Statistics> stats;
};

// What every run of the command shares.
struct Settings {
    Format format = Format::text;
    std::int32_t height = 0;
    std::int32_t drops = 0;
    std::int64_t runs = 0;
    bool stats = false;          // the runs carry statistics (CSV names its columns first)
    bool decimal_comma = false;  // CSV: ";" between fields, "," in reals
    std::int64_t first_repeating_run = 0;  // it and the runs after it replay draws; 0: none
};

class Output {
  public:
    virtual ~Output() = default;
    virtual void run(const RunResult& result) = 0;
    virtual void end() {}
};

// Writes to `out`, which must outlive the result.
std::unique_ptr<Output> make_output(const Settings& settings, std::ostream& out);

// The shortest text that reads back as the same double, with ".".
std::string exact_real(double value);

}  // namespace galton_sim
