// A run set against the law it illustrates: the binomial law B(E, 1/2) of the bins.
#pragma once

#include <array>
#include <cstdint>

namespace galton_sim {

struct Statistics {
    double moyenne = 0;     // mean bin over the drops
    double ecart_type = 0;  // population standard deviation of the bin
    double theorie_moyenne = 0;
    double theorie_ecart_type = 0;
    std::array<double, 10> theorie_frequences{};  // percent
    double khi2 = 0;                              // Pearson's statistic over bins 0 to E
    std::int32_t ddl = 0;
    double p = 0;  // probability of a statistic at least as large under the law
};

// C(E, k) / 2^E * 100 for bins 0 to E, 0 beyond; `height` from 1 to 9.
std::array<double, 10> binomial_percentages(std::int32_t height);

// `height` from 1 to 9, `drops` at least 1 and equal to the sum of the counts.
Statistics statistics(std::int32_t height, const std::array<std::int32_t, 10>& effectifs,
                      std::int32_t drops);

}  // namespace galton_sim
