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
        state = state * multiplier + increment;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * m) >> 32);
    }

    static constexpr std::uint32_t multiplier = 134775813u;
    static constexpr std::uint32_t increment = 1u;

    // The state after `draws` more draws, without making them.
    void jump(std::uint64_t draws) { state = Step::of(draws).apply(state); }

    // `count` draws as one affine map of the state, modulo 2^32: x -> a * x + c.
    struct Step {
        std::uint32_t a = 1;
        std::uint32_t c = 0;

        constexpr std::uint32_t apply(std::uint32_t x) const { return a * x + c; }
        // This step, then `next`.
        constexpr Step then(Step next) const { return {next.a * a, next.a * c + next.c}; }

        static constexpr Step of(std::uint64_t count) {
            Step result;
            Step power{multiplier, increment};  // 2^i draws
            for (; count != 0; count >>= 1) {
                if (count & 1u) {
                    result = result.then(power);
                }
                power = power.then(power);
            }
            return result;
        }
    };
};

// The one generator of the program, at state 0 when the program starts. Never seeded: every
// launch replays the same draws.
inline Generator& program_generator() {
    static Generator generator;
    return generator;
}

}  // namespace model
