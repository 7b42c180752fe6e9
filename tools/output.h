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

class Output {
  public:
    virtual ~Output() = default;
    virtual void run(const RunResult& result) = 0;
    virtual void end() {}
};

// Writes to `out`, which must outlive the result. `stats` says whether the runs carry them
// (CSV names its columns first).
std::unique_ptr<Output> make_output(Format format, std::ostream& out, std::int32_t height,
                                    std::int32_t drops, bool stats);

// The shortest text that reads back as the same double, with ".".
std::string exact_real(double value);

}  // namespace galton_sim
