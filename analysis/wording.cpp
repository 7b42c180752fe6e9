/*
 * Turns numbers into the short texts shown to a reader. The number of decimals comes first, from
 * the value's decimal exponent; the digits are then printed with a '.', checked against the limits
 * by reading them back, and trimmed. The caller's separator replaces the '.' only at the end,
 * since the checks parse the text as a number. Values with no decimals left go through the
 * thousands grouping instead.
 */
#include "analysis/wording.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace analysis {

namespace {

const std::string no_break_space = "\u00a0";

std::string with_separator(std::string text, std::string_view separator) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, separator);
    return text;
}

// The decimals that give `value` three significant digits, once rounded; negative from 1000 up.
int decimals_for(double value) {
    // The exponent is read after rounding to three digits: 0.1953125 prints as 1.95e-01 and gives
    // 3, 99.96 as 1.00e+02 and gives 0.
    char text[32];
    std::snprintf(text, sizeof text, "%.2e", std::abs(value));
    return 2 - std::atoi(std::strchr(text, 'e') + 1);
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Three significant digits with '.', never rounded up to one of `limits` from below.
std::string below_limits(double value, std::initializer_list<double> limits) {
    const int decimals = decimals_for(value);
    std::string text = fixed(value, decimals);
    for (const double limit : limits) {
        if (value < limit && std::strtod(text.c_str(), nullptr) >= limit) {
            // The digits of the value's own magnitude, which rounding had carried one up.
            const int cut = 2 - static_cast<int>(std::floor(std::log10(value)));
            // 0.0099996 first prints as 0.0100, reaching 0.01; cut is then 5, and floor(999.96) /
            // 100000 gives 0.00999.
            const double scale = std::pow(10.0, cut);
            text = fixed(std::floor(value * scale) / scale, cut);
            break;
        }
    }
    // Zeros at the end only when they are the rounding's, not the value's own.
    if (std::strtod(text.c_str(), nullptr) == value && text.find('.') != std::string::npos) {
        // 2.00 becomes "2." and then "2"; without a point, this would eat the zeros of a whole
        // number.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

std::string grouped(std::int64_t n) {
    const bool negative = n < 0;
    // Negating as unsigned keeps the lowest int64 value from overflowing.
    std::string digits =
        std::to_string(negative ? -static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += no_break_space;
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string significant(double value, std::string_view separator) {
    if (value == 0) return "0";
    // 99.96 already lands here and reads "100".
    if (decimals_for(value) <= 0) return grouped(std::llround(value));
    return with_separator(below_limits(value, {}), separator);
}

std::string probability(double p, std::string_view separator) {
    if (p < 0.001) return "< " + with_separator("0.001", separator);
    return with_separator(below_limits(p, {0.05, 0.01, 0.001}), separator);
}

std::string percent(double p, std::string_view separator) {
    const std::string unit = no_break_space + "%";
    if (p < 0.001) return "moins de " + with_separator("0.1", separator) + unit;
    const double share = p * 100;
    if (decimals_for(share) <= 0) return grouped(std::llround(share)) + unit;
    // The limits are those of probability() times 100, as share is: 4.9996 gives 4.99.
    return with_separator(below_limits(share, {5, 1, 0.1}), separator) + unit;
}

std::string counted(const std::string& number, double value, std::string_view noun) {
    // The value decides the plural, not its rounded text.
    return number + " " + std::string(noun) + (std::abs(value) >= 2 ? "s" : "");
}

}  // namespace analysis
