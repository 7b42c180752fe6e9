// galton-sim's command line.
#pragma once

#include <cstdint>
#include <string>

#include "tools/output.h"

namespace galton_sim {

struct Options {
    std::int32_t height = 0;
    std::int32_t drops = 0;
    std::int32_t runs = 1;
    bool stats = false;
    Format format = Format::text;
    std::string figure;  // none when empty
    std::int32_t threads = 1;
    bool help = false;
    bool version = false;
};

// A bad command line, said in one line.
struct UsageError {
    std::string message;
};

// Integers are read as the window reads its fields. Throws UsageError.
Options parse(int argc, const char* const* argv);

extern const char* const help_text;

}  // namespace galton_sim
