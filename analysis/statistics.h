// A run set against the law it illustrates: the binomial law B(E, 1/2) of the bins.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace analysis {

using Counts = std::array<std::int32_t, 10>;

// Samples drawn for the simulated p, unless the caller says otherwise, and the fewest allowed.
constexpr std::int32_t default_simulations = 100000;
constexpr std::int32_t min_simulations = 1000;

// Below this expected count in some bin, the chi-square law is a poor guide to the statistic.
constexpr double min_expected_count = 5;

// The chi-square test when an expected count is below `min_expected_count`: the p of samples
// of the same number of drops drawn from the law itself.
struct SimulatedP {
    double effectif_theorique_min = 0;  // the smallest expected count n C(E, k) / 2^E
    double p = 0;                       // (1 + samples at least as far off) / (1 + samples)
    std::int32_t simulations = 0;       // samples drawn
};

struct Statistics {
    double moyenne = 0;  // mean bin over the drops
    // The exact test of the mean: a drop's bin is its number of right steps, so on a fair board
    // the drops' n E steps are n E fair coins. The probability of a mean at least as far from
    // E / 2, either way.
    double p_moyenne = 1;
    double ecart_type = 0;  // population standard deviation of the bin
    double theorie_moyenne = 0;
    double theorie_ecart_type = 0;
    std::array<double, 10> theorie_frequences{};  // percent
    double khi2 = 0;                              // Pearson's statistic over bins 0 to E
    std::int32_t ddl = 0;
    double p = 0;  // probability of a statistic at least as large, chi-square law
    std::optional<SimulatedP> simule;  // set when an expected count is below 5
};

// The program's generator repeats itself after 2^32 draws and a drop takes E of them: past this
// many drops at height E, in one run or in runs that follow one another, draws are replayed.
constexpr std::int64_t drops_before_repeat(std::int32_t height) {
    return (std::int64_t{1} << 32) / height;
}

// C(E, k) / 2^E * 100 for bins 0 to E, 0 beyond; `height` from 1 to 9.
std::array<double, 10> binomial_percentages(std::int32_t height);

// The deviation and Pearson's statistic of a run, each computed in Real (a type of
// model/extended.h) and rounded to double once. statistics() takes model::Extended; its two
// formats give the same bits.
struct Spread {
    double ecart_type = 0;
    double khi2 = 0;
};
template <class Real>
Spread run_spread(std::int32_t height, const Counts& effectifs, std::int32_t drops);

// `height` from 1 to 9, `drops` at least 1 and equal to the sum of the counts, `simulations`
// at least `min_simulations`. The simulated p comes from a generator of its own with a fixed
// seed, so it is the same for the same counts on any number of `threads` (0: one per core).
Statistics statistics(std::int32_t height, const Counts& effectifs, std::int32_t drops,
                      std::int32_t simulations = default_simulations, int threads = 0);

}  // namespace analysis
