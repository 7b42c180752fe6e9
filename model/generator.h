// The program's random generator: a 32-bit linear congruential generator that is never
// seeded, so every launch replays the same draws.
#pragma once

#include <cstdint>

namespace model {

class Generator {
public:
    std::uint32_t state = 0;

    // A choice among m values, 0 to m - 1.
    std::uint32_t draw(std::uint32_t m) {
        state = state * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * m) >> 32);
    }
};

// The one generator of the program, at state 0 when the program starts. Never seeded: every
// launch replays the same draws.
inline Generator& program_generator() {
    static Generator generator;
    return generator;
}

}  // namespace model
