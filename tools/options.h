// galton-sim's command line.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/statistics.h"
#include "tools/output.h"

namespace galton_sim {

struct Options {
    std::int32_t height = 0;  // 1 to 9
    std::int32_t drops = 0;   // at least 1
    std::int32_t runs = 1;
    bool stats = false;
    std::int32_t simulations = analysis::default_simulations;
    Format format = Format::text;
    bool decimal_comma = false;  // CSV only
    std::string figure;          // none when empty
    std::int32_t threads = 1;
    bool help = false;
    bool version = false;
};

// A bad command line, said in one French line.
struct UsageError {
    std::string message;
};

// Integers are read as the window reads its fields. Every value is checked here, before
// anything is computed. Throws UsageError.
Options parse(int argc, const char* const* argv);

extern const char* const help_text;

}  // namespace galton_sim
