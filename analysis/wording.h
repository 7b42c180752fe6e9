// The run's numbers as a reader reads them: three significant digits, a probability that never
// reads as the other side of 5 %, 1 % or 0,1 %, thousands apart. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace analysis {

// `value` to three significant digits with `separator`. Trailing zeros only where they say
// something: 4.5 gives "4,5", 4.99911 "5,00", 0.1953125 "0,195", 2 "2". From 100 up, the whole
// number with its thousands apart: 12345.6 gives "12 346".
std::string significant(double value, std::string_view separator);

// A probability: "< 0,001" below 0.001, otherwise three significant digits, cut rather than
// rounded where rounding would reach 0.05, 0.01 or 0.001 from below (0.049996 gives "0,0499").
std::string probability(double p, std::string_view separator);

// A probability as a share of series: "83,4 %", "4,98 %", "moins de 0,1 %" (a no-break space
// before "%"); the same rule.
std::string percent(double p, std::string_view separator);

// An integer with its thousands apart by no-break spaces: "100 000".
std::string grouped(std::int64_t n);

// "0,195 bille", "2 billes": a French noun takes the plural from 2 up.
std::string counted(const std::string& number, double value, std::string_view noun);

}  // namespace analysis
