/*
 * Compares the bin counts of a run with the binomial law for its height. binomial_row supplies
 * exact integer coefficients, which give both the theoretical percentages and the expected counts
 * of the chi-squared test. The sums are kept in integers or long double and narrowed to double at
 * the end.
 */
#include "tools/statistics.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>

namespace galton_sim {

namespace {

std::array<std::uint64_t, 10> binomial_row(std::int32_t height) {
    std::array<std::uint64_t, 10> row{1};
    for (std::int32_t e = 1; e <= height; ++e) {
        // Downwards, so that row[k - 1] still belongs to the previous row: 1 2 1 becomes 1 3 3 1.
        for (std::int32_t k = e; k > 0; --k) {
            row[static_cast<std::size_t>(k)] += row[static_cast<std::size_t>(k - 1)];
        }
    }
    return row;
}

}  // namespace

std::array<double, 10> binomial_percentages(std::int32_t height) {
    const std::array<std::uint64_t, 10> row = binomial_row(height);
    std::array<double, 10> percentages{};
    // Exact: a small integer over a power of two.
    for (std::size_t k = 0; k < row.size(); ++k) {
        // For height 3 and bin 1, 300 / 2^3 = 37.5.
        percentages[k] = std::ldexp(static_cast<double>(row[k] * 100), -height);
    }
    return percentages;
}

Statistics statistics(std::int32_t height, const std::array<std::int32_t, 10>& effectifs,
                      std::int32_t drops) {
    Statistics st;
    const auto n = static_cast<long double>(drops);
    std::uint64_t bins_total = 0;  // exact, so the mean is rounded once
    for (std::size_t k = 0; k < effectifs.size(); ++k) {
        bins_total += k * static_cast<std::uint64_t>(effectifs[k]);
    }
    st.moyenne = static_cast<double>(bins_total) / static_cast<double>(drops);
    const long double mean = static_cast<long double>(bins_total) / n;
    long double squares = 0;
    for (std::size_t k = 0; k < effectifs.size(); ++k) {
        const long double d = static_cast<long double>(k) - mean;
        squares += static_cast<long double>(effectifs[k]) * d * d;
    }
    st.ecart_type = static_cast<double>(std::sqrt(squares / n));

    st.theorie_moyenne = height / 2.0;
    st.theorie_ecart_type = std::sqrt(static_cast<double>(height)) / 2;
    st.theorie_frequences = binomial_percentages(height);

    const std::array<std::uint64_t, 10> row = binomial_row(height);
    long double khi2 = 0;
    for (std::int32_t k = 0; k <= height; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // At least 1 drop and a coefficient of at least 1 keep this above 0, so the division below
        // is defined. Height 2 with 4 drops expects 1, 2, 1.
        const long double expected = std::ldexp(n * static_cast<long double>(row[i]), -height);
        const long double d = static_cast<long double>(effectifs[i]) - expected;
        khi2 += d * d / expected;
    }
    st.khi2 = static_cast<double>(khi2);
    // There are height + 1 bins, less one because their total is fixed.
    st.ddl = height;
    const boost::math::chi_squared_distribution<double> law(height);
    // The complement gives the upper tail directly; 1 - cdf would lose the digits of a small p.
    st.p = boost::math::cdf(boost::math::complement(law, st.khi2));
    return st;
}

}  // namespace galton_sim
