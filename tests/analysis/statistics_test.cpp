// The statistics of a run against the binomial law, on small runs whose values were worked out
// apart from the code: the mean, deviation and statistic with exact fractions in Python (the
// deviation as the square root of the exact variance, rounded once), the law's percentages and
// moments by hand, p from the closed forms of the chi-square tail below, and the simulated p
// against the exact probability over every way of sharing the drops out. The deviation and the
// statistic to the last bit, in both extended formats.

#include "analysis/statistics.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

#include "model/extended.h"

namespace {

using analysis::Counts;

// P(X >= x) for X of the chi-square law with `ddl` degrees of freedom. Even: e^(-x/2) times the
// first ddl/2 terms of the exponential series of x/2. Odd: erfc(sqrt(x/2)) plus
// sqrt(2x/pi) e^(-x/2) (1 + x/3 + x^2/(3 5) + ...), (ddl - 1)/2 terms.
double chi_square_tail(std::int32_t ddl, double x) {
    double sum = 0, term = 1;
    if (ddl % 2 == 0) {
        for (std::int32_t i = 0; i < ddl / 2; ++i) {
            sum += term;
            term *= x / 2 / (i + 1);
        }
        return std::exp(-x / 2) * sum;
    }
    for (std::int32_t i = 1; i <= (ddl - 1) / 2; ++i) {
        sum += term;
        term *= x / (2 * i + 1);
    }
    return std::erfc(std::sqrt(x / 2)) +
           std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2) * sum;
}

TEST(BinomialPercentages, RowsOfPascalsTriangleOverPowersOfTwo) {
    EXPECT_EQ(analysis::binomial_percentages(1), (std::array<double, 10>{50, 50}));
    EXPECT_EQ(analysis::binomial_percentages(3), (std::array<double, 10>{12.5, 37.5, 37.5, 12.5}));
    // 1 9 36 84 126 126 84 36 9 1 over 512
    EXPECT_EQ(analysis::binomial_percentages(9),
              (std::array<double, 10>{0.1953125, 1.7578125, 7.03125, 16.40625, 24.609375, 24.609375,
                                      16.40625, 7.03125, 1.7578125, 0.1953125}));
}

TEST(Statistics, SmallRunsAgainstTheLaw) {
    struct Case {
        const char* name;
        std::int32_t height;
        Counts effectifs;
        std::int32_t drops;
        double moyenne, ecart_type, theorie_moyenne, theorie_ecart_type;
        std::array<double, 10> theorie_frequences;
        double khi2;
    };
    // The law's deviations: sqrt(3)/2, sqrt(2)/2, 1, 1/2, 3/2, sqrt(2).
    const std::vector<Case> cases = {
        {"height 3, 8 drops: odd ddl",
         3,
         {2, 4, 2},
         8,
         1.0,
         0.7071067811865476,
         1.5,
         0.8660254037844386,
         {12.5, 37.5, 37.5, 12.5},
         2.6666666666666665},  // 8/3
        {"height 2, the law itself: p is 1",
         2,
         {1, 2, 1},
         4,
         1.0,
         0.7071067811865476,
         1.0,
         0.7071067811865476,
         {25, 50, 25},
         0.0},
        {"height 4, all in the middle: even ddl",
         4,
         {0, 0, 16},
         16,
         2.0,
         0.0,
         2.0,
         1.0,
         {6.25, 25, 37.5, 25, 6.25},
         26.666666666666668},  // 80/3
        {"height 1: one degree of freedom",
         1,
         {3, 1},
         4,
         0.25,
         0.4330127018922193,
         0.5,
         0.5,
         {50, 50},
         1.0},
        {"height 9, the first 1000 drops",
         9,
         {2, 19, 65, 177, 239, 258, 152, 72, 13, 3},
         1000,
         4.473,
         1.4877066243046713,
         4.5,
         1.5,
         {0.1953125, 1.7578125, 7.03125, 16.40625, 24.609375, 24.609375, 16.40625, 7.03125,
          1.7578125, 0.1953125},
         4.9991111111111115},  // 5624/1125
        {"height 8, 50 drops",
         8,
         {0, 1, 5, 12, 17, 10, 4, 1},
         50,
         3.92,
         1.2302845199383758,
         4.0,
         1.4142135623730951,
         {0.390625, 3.125, 10.9375, 21.875, 27.34375, 21.875, 10.9375, 3.125, 0.390625},
         2.224},  // 278/125
    };
    for (const Case& c : cases) {
        const analysis::Statistics st = analysis::statistics(c.height, c.effectifs, c.drops);
        EXPECT_EQ(st.moyenne, c.moyenne) << c.name;
        EXPECT_DOUBLE_EQ(st.ecart_type, c.ecart_type) << c.name;
        EXPECT_EQ(st.theorie_moyenne, c.theorie_moyenne) << c.name;
        EXPECT_DOUBLE_EQ(st.theorie_ecart_type, c.theorie_ecart_type) << c.name;
        EXPECT_EQ(st.theorie_frequences, c.theorie_frequences) << c.name;
        EXPECT_DOUBLE_EQ(st.khi2, c.khi2) << c.name;
        EXPECT_EQ(st.ddl, c.height) << c.name;
        EXPECT_NEAR(st.p, chi_square_tail(c.height, c.khi2), 1e-14) << c.name;
    }
}

// Runs whose last bit depends on the arithmetic: each value worked out in Python with exact
// fractions, every operation in the program's order rounded to a 64-bit mantissa (ties to even),
// the root correctly rounded to it, and the end to double. Each run has one of the two a bit away
// with 113-bit steps, or with its products taken in another order.
TEST(Statistics, DeviationAndStatisticToTheLastBit) {
    struct Case {
        std::int32_t height;
        Counts effectifs;
        double ecart_type, khi2;
    };
    const std::vector<Case> cases = {
        {6,
         {9548, 58105, 144864, 193257, 144424, 58164, 9715},
         1.225151315856054,
         4.240035356975479},
        {7,
         {4779, 34271, 102809, 171213, 170521, 102962, 34321, 5052},
         1.3241868716235285,
         11.370499330213546},
        {1, {266559, 265391}, 0.49999879472932174, 2.564571858257355},
        {5, {20400, 102926, 205838, 205630, 102899, 20384}, 1.1168624296450709, 3.243171543755518},
        {3, {67517, 202325, 202956, 67704}, 0.8662286991871778, 1.330982432380762},
        {6,
         {11625, 68879, 170923, 228195, 171499, 68778, 11416},
         1.2266672832515495,
         7.515238987303693},
        {6, {49, 363, 917, 1229, 901, 383, 66}, 1.2219797690615337, 3.8616171954964176},
    };
    for (const Case& c : cases) {
        const std::int32_t drops = std::accumulate(c.effectifs.begin(), c.effectifs.end(), 0);
        const analysis::Statistics st =
            analysis::statistics(c.height, c.effectifs, drops, analysis::min_simulations);
        const analysis::Spread soft =
            analysis::run_spread<model::SoftExtended>(c.height, c.effectifs, drops);
        for (const auto& [name, got, expected] :
             {std::tuple{"ecart_type", st.ecart_type, c.ecart_type},
              std::tuple{"khi2", st.khi2, c.khi2},
              std::tuple{"ecart_type in software", soft.ecart_type, c.ecart_type},
              std::tuple{"khi2 in software", soft.khi2, c.khi2}}) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
                << name << ", height " << c.height << ", " << drops << " drops: " << got;
        }
    }
}

// The software format where the x87 one is at hand: the same bits on random runs of every
// height and size, and on the extremes.
TEST(Statistics, SoftwareExtendedGivesTheNativeBits) {
    if (!model::native_extended_available) {
        GTEST_SKIP() << "long double is not the 80-bit format here";
    }
    struct Run {
        std::int32_t height;
        Counts effectifs;
    };
    constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
    std::vector<Run> runs = {
        {1, {1}},
        {9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {9, {0, 0, 0, 0, 0, 0, 0, 0, 0, int_max}},
        {1, {int_max / 2, int_max / 2 + 1}},
        {9, {int_max / 10, int_max / 10, int_max / 10, int_max / 10, int_max / 10, int_max / 10,
             int_max / 10, int_max / 10, int_max / 10, int_max / 10}},
        {3, {1000000, 0, 0, 1000000}},
    };
    std::mt19937_64 random(20261221);
    for (int i = 0; i < 200000; ++i) {
        Run run{static_cast<std::int32_t>(random() % 9) + 1, {}};
        const auto drops = static_cast<std::int32_t>(
            i % 2 ? random() % 1000000 + 1 : std::exp2(std::ldexp(random() >> 11, -53) * 20));
        // Bin by bin from the law, as the board shares drops out; now and then a lopsided run.
        std::int32_t left = drops;
        for (std::int32_t k = 0; k < run.height && left > 0; ++k) {
            const double share = i % 16 == 0 ? 0.9 : 1.0 / (run.height + 1 - k);
            run.effectifs[static_cast<std::size_t>(k)] =
                std::binomial_distribution<std::int32_t>(left, share)(random);
            left -= run.effectifs[static_cast<std::size_t>(k)];
        }
        run.effectifs[static_cast<std::size_t>(run.height)] += left;
        runs.push_back(run);
    }
    for (const Run& run : runs) {
        const std::int32_t drops = std::accumulate(run.effectifs.begin(), run.effectifs.end(), 0);
        const analysis::Spread soft =
            analysis::run_spread<model::SoftExtended>(run.height, run.effectifs, drops);
        const analysis::Spread native =  // model::NativeExtended here
            analysis::run_spread<model::Extended>(run.height, run.effectifs, drops);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(soft.ecart_type),
                  std::bit_cast<std::uint64_t>(native.ecart_type))
            << "height " << run.height << ", " << drops << " drops";
        ASSERT_EQ(std::bit_cast<std::uint64_t>(soft.khi2),
                  std::bit_cast<std::uint64_t>(native.khi2))
            << "height " << run.height << ", " << drops << " drops";
    }
}

// The closed forms above, on values from tables of the law, so that they are right too.
TEST(Statistics, TailFormsMatchTheTables) {
    EXPECT_NEAR(chi_square_tail(1, 3.841458820694124), 0.05, 1e-15);
    EXPECT_NEAR(chi_square_tail(2, 5.991464547107979), 0.05, 1e-15);
    EXPECT_NEAR(chi_square_tail(9, 16.918977604620448), 0.05, 1e-14);
    EXPECT_NEAR(chi_square_tail(8, 15.507313055865453), 0.05, 1e-14);
    EXPECT_NEAR(chi_square_tail(3, 11.344866730144373), 0.01, 1e-15);
}

// P(X^2 >= the run's) under the multinomial law of the drops, by going through every way of
// sharing them out among bins 0 to E. Each sharing's statistic is compared exactly, as the
// integer sum of c_k^2 L / C(E, k) (L a common multiple of the C(E, k)), to which X^2 is affine.
double exact_p(std::int32_t height, const Counts& run, std::int32_t drops) {
    std::vector<std::uint64_t> c{1};  // C(E, k) by C(E, k) = C(E, k - 1) (E - k + 1) / k
    for (std::int32_t k = 1; k <= height; ++k) {
        c.push_back(c.back() * static_cast<std::uint64_t>(height - k + 1) /
                    static_cast<std::uint64_t>(k));
    }
    std::uint64_t l = 1;
    for (const std::uint64_t v : c) {
        l = std::lcm(l, v);
    }
    const auto statistic = [&](const std::vector<std::int32_t>& counts) {
        std::uint64_t t = 0;
        for (std::size_t k = 0; k < c.size(); ++k) {
            const auto n = static_cast<std::uint64_t>(counts[k]);
            t += n * n * (l / c[k]);
        }
        return t;
    };
    const std::uint64_t observed = statistic(std::vector<std::int32_t>(run.begin(), run.end()));
    std::vector<std::int32_t> counts(c.size(), 0);
    double p = 0, total = 0;
    // log of n! prod C(E, k)^c_k / c_k! / 2^(E n)
    const auto visit = [&](auto&& self, std::size_t k, std::int32_t left, double log_p) -> void {
        if (k + 1 == c.size()) {
            counts[k] = left;
            const double q = std::exp(log_p + left * std::log(static_cast<double>(c[k])) -
                                      std::lgamma(left + 1.0));
            total += q;
            p += statistic(counts) >= observed ? q : 0;
            return;
        }
        for (std::int32_t n = 0; n <= left; ++n) {
            counts[k] = n;
            self(self, k + 1, left - n,
                 log_p + n * std::log(static_cast<double>(c[k])) - std::lgamma(n + 1.0));
        }
    };
    visit(visit, 0, drops, std::lgamma(drops + 1.0) - drops * height * std::log(2.0));
    EXPECT_NEAR(total, 1, 1e-9) << "the sharings' probabilities add up to 1";
    return p;
}

// Few drops: the chi-square law is far off, the simulated p is not. Exact p from the sharings,
// the smallest expected count n / 2^E by hand.
TEST(Statistics, SimulatedPAgainstTheExactOne) {
    struct Case {
        const char* name;
        std::int32_t height;
        Counts effectifs;
        std::int32_t drops;
        double effectif_theorique_min;
    };
    const std::vector<Case> cases = {
        {"height 9, 19 drops", 9, {0, 0, 3, 1, 9, 2, 0, 4}, 19, 0.037109375},
        {"height 5, 30 drops", 5, {1, 6, 8, 10, 5}, 30, 0.9375},
        {"height 3, 4 drops", 3, {2, 2}, 4, 0.5},
        {"height 3, 4 drops, the fewest: every sample ties or beats it", 3, {1, 2, 1}, 4, 0.5},
        {"height 2, 6 drops", 2, {4, 2}, 6, 1.5},
        {"height 1, 9 drops", 1, {7, 2}, 9, 4.5},
    };
    for (const Case& c : cases) {
        const double exact = exact_p(c.height, c.effectifs, c.drops);
        const analysis::Statistics st = analysis::statistics(c.height, c.effectifs, c.drops);
        ASSERT_TRUE(st.simule.has_value()) << c.name;
        EXPECT_EQ(st.simule->effectif_theorique_min, c.effectif_theorique_min) << c.name;
        EXPECT_EQ(st.simule->simulations, analysis::default_simulations) << c.name;
        EXPECT_NEAR(st.simule->p, exact, 0.005) << c.name << ", chi-square law: " << st.p;
        // (1 + hits) / (B + 1)
        const double hits = st.simule->p * (analysis::default_simulations + 1) - 1;
        EXPECT_NEAR(hits, std::round(hits), 1e-6) << c.name;
        std::printf("%s: exact p %.6f, simulated %.6f, chi-square law %.6f\n", c.name, exact,
                    st.simule->p, st.p);
    }
}

TEST(Statistics, SimulatedPOnlyBelowFiveAndTheSameOnAnyThreads) {
    // n / 2^E: 10 / 2 is 5, not below it; 2559 / 512 is.
    EXPECT_FALSE(analysis::statistics(1, {5, 5}, 10).simule.has_value());
    EXPECT_FALSE(
        analysis::statistics(9, {10, 45, 180, 420, 630, 630, 420, 180, 45, 0}, 2560).simule);
    EXPECT_TRUE(
        analysis::statistics(9, {5, 45, 180, 420, 630, 630, 420, 180, 45, 4}, 2559, 1000).simule);
    // A p far from 0 and 1, so that samples drawn otherwise would show.
    const Counts run = {2, 19, 65, 177, 239, 258, 152, 72, 13, 3};
    const analysis::Statistics one = analysis::statistics(9, run, 1000, 5001, 1);
    ASSERT_TRUE(one.simule.has_value());
    EXPECT_EQ(one.simule->simulations, 5001);
    for (int threads : {2, 3, 16}) {
        const analysis::Statistics st = analysis::statistics(9, run, 1000, 5001, threads);
        ASSERT_TRUE(st.simule.has_value());
        EXPECT_EQ(st.simule->p, one.simule->p) << threads << " threads";
    }
}

// The mean's test: the n E steps of the drops as fair coins, the right ones S of them. The exact
// two-sided p, summed over the binomial coefficients with fractions in Python.
TEST(Statistics, TheMeansTestIsTheCoinsExactOne) {
    struct Case {
        const char* name;
        std::int32_t height;
        Counts effectifs;
        std::int32_t drops;
        double p_moyenne;
    };
    const std::vector<Case> cases{
        {"one drop in bin 2: S 2 of 9, 2 (1 + 9 + 36) / 512", 9, {0, 0, 1}, 1, 92.0 / 512},
        {"the mean on E / 2: p is 1", 3, {125, 375, 375, 125}, 1000, 1},
        {"one step: 1 either way", 1, {0, 1}, 1, 1},
        {"S 60 of 100", 1, {40, 60}, 100, 0.05688793364098079},
        {"S 83 of 171, an odd number of steps",
         9,
         {0, 0, 3, 1, 9, 2, 0, 4},
         19,
         0.7597940341218284},
        {"S 11423 of 23040",
         9,
         {6, 54, 186, 419, 640, 627, 406, 173, 43, 6},
         2560,
         0.20355012401638317},
        {"S 0 of 180: 2 / 2^180", 9, {20}, 20, 1.305060893599705e-54},
    };
    for (const Case& c : cases) {
        const analysis::Statistics st =
            analysis::statistics(c.height, c.effectifs, c.drops, analysis::min_simulations);
        EXPECT_NEAR(st.p_moyenne, c.p_moyenne, 1e-12 * c.p_moyenne) << c.name;
    }
}

}  // namespace
