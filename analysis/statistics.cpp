#include "analysis/statistics.h"

#include <algorithm>
#include <atomic>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/random/binomial_distribution.hpp>
#include <cfloat>
#include <cmath>
#include <thread>
#include <vector>

#include "model/extended.h"

namespace analysis {

namespace {

std::array<std::uint64_t, 10> binomial_row(std::int32_t height) {
    std::array<std::uint64_t, 10> row{1};
    for (std::int32_t e = 1; e <= height; ++e) {
        for (std::int32_t k = e; k > 0; --k) {
            row[static_cast<std::size_t>(k)] += row[static_cast<std::size_t>(k - 1)];
        }
    }
    return row;
}

// The drops' bins added up exactly, so that the mean is rounded once.
std::uint64_t sum_of_bins(const Counts& effectifs) {
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < effectifs.size(); ++k) {
        total += k * static_cast<std::uint64_t>(effectifs[k]);
    }
    return total;
}

// SplitMix64: a small generator with a 2^64 period whose streams are cheap to place apart.
class SampleGenerator {
  public:
    using result_type = std::uint64_t;
    explicit SampleGenerator(std::uint64_t state) : state_(state) {}
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() {
        std::uint64_t z = (state_ += gamma);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    static constexpr std::uint64_t gamma = 0x9E3779B97F4A7C15u;

  private:
    std::uint64_t state_;
};

constexpr std::uint64_t simulation_seed = 0x6761'6c74'6f6e'2d70u;
// Samples are drawn in blocks, each from its own stream 2^32 draws after the one before, so the
// hits do not depend on how the blocks are shared between threads.
constexpr std::int32_t block_samples = 1000;

// Pearson's statistic of `counts`, computed the same way for the run and for every sample.
double pearson(const Counts& counts, const std::array<double, 10>& expected,
               const std::array<double, 10>& inverse, std::int32_t height) {
    double sum = 0;
    for (std::int32_t k = 0; k <= height; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double d = counts[i] - expected[i];
        sum += d * d * inverse[i];
    }
    return sum;
}

double simulated_p(std::int32_t height, const Counts& effectifs, std::int32_t drops,
                   std::int32_t simulations, int threads) {
    const std::array<std::uint64_t, 10> row = binomial_row(height);
    std::array<double, 10> expected{}, inverse{}, conditional{};
    std::uint64_t rest = std::uint64_t{1} << height;
    for (std::int32_t k = 0; k <= height; ++k) {
        const auto i = static_cast<std::size_t>(k);
        expected[i] = std::ldexp(static_cast<double>(drops) * static_cast<double>(row[i]), -height);
        inverse[i] = 1 / expected[i];
        // The bin's share of the drops not in the bins before it: the multinomial law as
        // successive binomials.
        conditional[i] = static_cast<double>(row[i]) / static_cast<double>(rest);
        rest -= row[i];
    }
    const double observed = pearson(effectifs, expected, inverse, height);
    const double at_least = observed - 1e-12 * observed;  // ties within rounding count

    // Not rounded up by adding first: near the largest count, the sum would overflow.
    const std::int32_t blocks = simulations / block_samples + (simulations % block_samples != 0);
    std::vector<std::int64_t> hits(static_cast<std::size_t>(blocks), 0);
    std::atomic<std::int32_t> next{0};
    const auto work = [&] {
        for (std::int32_t b; (b = next.fetch_add(1)) < blocks;) {
            SampleGenerator g(simulation_seed +
                              static_cast<std::uint64_t>(b) * (SampleGenerator::gamma << 32));
            const std::int32_t samples = std::min(block_samples, simulations - b * block_samples);
            std::int64_t mine = 0;
            for (std::int32_t s = 0; s < samples; ++s) {
                Counts counts{};
                std::int32_t left = drops;
                for (std::int32_t k = 0; k < height && left > 0; ++k) {
                    const auto i = static_cast<std::size_t>(k);
                    boost::random::binomial_distribution<std::int32_t, double> bin(left,
                                                                                   conditional[i]);
                    counts[i] = bin(g);
                    left -= counts[i];
                }
                counts[static_cast<std::size_t>(height)] += left;
                mine += pearson(counts, expected, inverse, height) >= at_least ? 1 : 0;
            }
            hits[static_cast<std::size_t>(b)] = mine;
        }
    };
    if (threads <= 0) {
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    std::vector<std::thread> pool;
    for (int t = 1; t < std::min(threads, blocks); ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
    std::int64_t total = 0;
    for (const std::int64_t h : hits) {
        total += h;
    }
    return static_cast<double>(1 + total) / (static_cast<double>(simulations) + 1);
}

}  // namespace

template <class Real>
Spread run_spread(std::int32_t height, const Counts& effectifs, std::int32_t drops) {
    const Real n(drops);
    // Below 2^53: exact as a double.
    const Real mean = Real(static_cast<double>(sum_of_bins(effectifs))) / n;
    Real squares(0);
    for (std::size_t k = 0; k < effectifs.size(); ++k) {
        const Real d = Real(static_cast<std::int32_t>(k)) - mean;
        squares = squares + Real(effectifs[k]) * d * d;
    }
    Spread spread;
    spread.ecart_type = sqrt(squares / n).to_double();

    const std::array<std::uint64_t, 10> row = binomial_row(height);
    const Real scale(std::ldexp(1.0, -height));  // a power of two: an exact product
    Real khi2(0);
    for (std::int32_t k = 0; k <= height; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const Real expected = n * Real(static_cast<std::int32_t>(row[i])) * scale;
        const Real d = Real(effectifs[i]) - expected;
        khi2 = khi2 + d * d / expected;
    }
    spread.khi2 = khi2.to_double();
    return spread;
}

template Spread run_spread<model::SoftExtended>(std::int32_t, const Counts&, std::int32_t);
#if LDBL_MANT_DIG == 64
template Spread run_spread<model::NativeExtended>(std::int32_t, const Counts&, std::int32_t);
#endif

std::array<double, 10> binomial_percentages(std::int32_t height) {
    const std::array<std::uint64_t, 10> row = binomial_row(height);
    std::array<double, 10> percentages{};
    // Exact: a small integer over a power of two.
    for (std::size_t k = 0; k < row.size(); ++k) {
        percentages[k] = std::ldexp(static_cast<double>(row[k] * 100), -height);
    }
    return percentages;
}

Statistics statistics(std::int32_t height, const Counts& effectifs, std::int32_t drops,
                      std::int32_t simulations, int threads) {
    Statistics st;
    const std::uint64_t bins_total = sum_of_bins(effectifs);
    st.moyenne = static_cast<double>(bins_total) / static_cast<double>(drops);
    const Spread spread = run_spread<model::Extended>(height, effectifs, drops);
    st.ecart_type = spread.ecart_type;

    // Right steps S of n E: the same distance from n E / 2 on either side, min(S, n E - S) or
    // fewer on one side, as many on the other.
    const std::uint64_t steps =
        static_cast<std::uint64_t>(drops) * static_cast<std::uint64_t>(height);
    const std::uint64_t fewer = std::min(bins_total, steps - bins_total);
    if (2 * fewer < steps) {
        const boost::math::binomial_distribution<double> coins(static_cast<double>(steps), 0.5);
        st.p_moyenne = std::min(1.0, 2 * boost::math::cdf(coins, static_cast<double>(fewer)));
    }

    st.theorie_moyenne = height / 2.0;
    st.theorie_ecart_type = std::sqrt(static_cast<double>(height)) / 2;
    st.theorie_frequences = binomial_percentages(height);

    st.khi2 = spread.khi2;
    st.ddl = height;
    const boost::math::chi_squared_distribution<double> law(height);
    st.p = boost::math::cdf(boost::math::complement(law, st.khi2));

    // The bins at either end expect the fewest: n / 2^E.
    const double fewest = std::ldexp(static_cast<double>(drops), -height);
    if (fewest < min_expected_count) {
        st.simule = SimulatedP{fewest, simulated_p(height, effectifs, drops, simulations, threads),
                               simulations};
    }
    return st;
}

}  // namespace analysis
