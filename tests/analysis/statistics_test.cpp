// The statistics of a run against the binomial law, on small runs whose values were worked out
// apart from the code: the mean, deviation and statistic with exact fractions in Python (the
// deviation as the square root of the exact variance, rounded once), p from the closed forms
// of the chi-square tail below, the law's percentages by hand.

#include "analysis/statistics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using Counts = std::array<std::int32_t, 10>;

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
        double moyenne, ecart_type, khi2;
    };
    const std::vector<Case> cases = {
        {"height 3, 8 drops: odd ddl",
         3,
         {2, 4, 2},
         8,
         1.0,
         0.7071067811865476,
         2.6666666666666665},  // 8/3
        {"height 2, the law itself: p is 1", 2, {1, 2, 1}, 4, 1.0, 0.7071067811865476, 0.0},
        {"height 4, all in the middle: even ddl",
         4,
         {0, 0, 16},
         16,
         2.0,
         0.0,
         26.666666666666668},  // 80/3
        {"height 1: one degree of freedom", 1, {3, 1}, 4, 0.25, 0.4330127018922193, 1.0},
        {"height 9, the first 1000 drops",
         9,
         {2, 19, 65, 177, 239, 258, 152, 72, 13, 3},
         1000,
         4.473,
         1.4877066243046713,
         4.9991111111111115},  // 5624/1125
        {"height 8, 50 drops",
         8,
         {0, 1, 5, 12, 17, 10, 4, 1},
         50,
         3.92,
         1.2302845199383758,
         2.224},  // 278/125
    };
    for (const Case& c : cases) {
        const analysis::Statistics st = analysis::statistics(c.height, c.effectifs, c.drops);
        EXPECT_EQ(st.moyenne, c.moyenne) << c.name;
        EXPECT_DOUBLE_EQ(st.ecart_type, c.ecart_type) << c.name;
        EXPECT_EQ(st.theorie_moyenne, c.height / 2.0) << c.name;
        EXPECT_EQ(st.theorie_ecart_type, std::sqrt(c.height) / 2) << c.name;
        EXPECT_EQ(st.theorie_frequences, analysis::binomial_percentages(c.height)) << c.name;
        EXPECT_DOUBLE_EQ(st.khi2, c.khi2) << c.name;
        EXPECT_EQ(st.ddl, c.height) << c.name;
        EXPECT_NEAR(st.p, chi_square_tail(c.height, c.khi2), 1e-14) << c.name;
    }
}

// The closed forms above, on values from tables of the law, so that they are right too.
TEST(Statistics, TailFormsMatchTheTables) {
    EXPECT_NEAR(chi_square_tail(1, 3.841458820694124), 0.05, 1e-15);
    EXPECT_NEAR(chi_square_tail(2, 5.991464547107979), 0.05, 1e-15);
    EXPECT_NEAR(chi_square_tail(9, 16.918977604620448), 0.05, 1e-14);
    EXPECT_NEAR(chi_square_tail(8, 15.507313055865453), 0.05, 1e-14);
}

}  // namespace
