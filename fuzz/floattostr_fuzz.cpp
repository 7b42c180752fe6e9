// FloatToStr on any finite double (the input's first 8 bytes), checked three ways:
// - the text equals one built here from the rules, with the rounding done apart from the
//   program's (glibc's printf for the 18 digits, integer arithmetic for the 15);
// - the text follows the grammar of the plain or the exponent form, judged from the text alone;
// - read back, it lies within one unit of v's 15th digit (see CloseEnough for the bound).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/numbers.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Rounded {
    std::string digits;  // 1 to 15, no trailing zero
    int exponent = 0;    // of the first digit
};

// 18 significant digits, exact and ties to even, from printf; then 15 by the 16th digit alone.
Rounded RoundTwice(double magnitude) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17e", magnitude);  // d.ddddddddddddddddde[+-]x
    const std::string eighteen = std::string(1, buffer[0]) + std::string(buffer + 2, 17);
    int exponent = std::atoi(std::strchr(buffer, 'e') + 1);

    std::uint64_t first15 = std::stoull(eighteen.substr(0, 15));
    if (eighteen[15] >= '5') ++first15;
    if (first15 == 1'000'000'000'000'000) {
        first15 /= 10;
        ++exponent;
    }
    std::string digits = std::to_string(first15);
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, exponent};
}

std::string Expected(double v, std::string_view separator) {
    if (v == 0) return "0";
    const Rounded r = RoundTwice(std::fabs(v));
    const int before_point = r.exponent + 1;
    const int count = static_cast<int>(r.digits.size());
    std::string out = v < 0 ? "-" : "";
    if (before_point > 15 || before_point < -3) {
        out += r.digits.substr(0, 1);
        if (count > 1) out += std::string(separator) + r.digits.substr(1);
        return out + "E" + std::to_string(r.exponent);
    }
    if (before_point <= 0) {
        return out + "0" + std::string(separator) +
               std::string(static_cast<std::size_t>(-before_point), '0') + r.digits;
    }
    if (count <= before_point) {
        return out + r.digits + std::string(static_cast<std::size_t>(before_point - count), '0');
    }
    const auto split = static_cast<std::size_t>(before_point);
    return out + r.digits.substr(0, split) + std::string(separator) + r.digits.substr(split);
}

// The digits at the front of `s`, removed from it.
std::string_view TakeDigits(std::string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && IsDigit(s[n])) ++n;
    const std::string_view digits = s.substr(0, n);
    s.remove_prefix(n);
    return digits;
}

// "-"? then "0", or the plain form with X from -3 to 15, or the exponent form outside it;
// at most 15 significant digits, no trailing zero after the separator ",".
bool MatchesGrammar(std::string_view s) {
    if (s == "0") return true;
    if (s.starts_with('-')) s.remove_prefix(1);
    const std::string_view whole = TakeDigits(s);
    std::string_view fraction;
    if (s.starts_with(',')) {
        s.remove_prefix(1);
        fraction = TakeDigits(s);
        if (fraction.empty() || fraction.back() == '0') return false;
    }
    if (whole.empty() || (whole.size() > 1 && whole.front() == '0')) return false;

    if (s.starts_with('E')) {
        s.remove_prefix(1);
        const bool negative = s.starts_with('-');
        if (negative) s.remove_prefix(1);
        const std::string_view exponent = TakeDigits(s);
        if (!s.empty() || whole.size() != 1 || whole == "0" || fraction.size() > 14) return false;
        if (exponent.empty() || exponent.size() > 3 || exponent.front() == '0') return false;
        const int magnitude = std::atoi(std::string(exponent).c_str());
        const int before_point = (negative ? -magnitude : magnitude) + 1;
        return before_point < -3 || before_point > 15;
    }
    if (!s.empty()) return false;
    if (whole == "0") {
        const std::size_t zeros = fraction.find_first_not_of('0');
        return !fraction.empty() && zeros <= 3 && fraction.size() - zeros <= 15;
    }
    return whole.size() + fraction.size() <= 15;
}

// The text, read back, against v. The text's decimal d is within half a unit of the 15th digit
// plus half a unit of the 18th (the two roundings) of v, so within 0.505 units of the 15th
// digit, and the nearest double p to d is within half a double spacing of d, which is at most
// one spacing at v even across a power of two. So |p - v| <= unit15 + spacing holds for every
// correct text. The unit is taken from the exponent after rounding, which can only enlarge it.
bool CloseEnough(double v, std::string text) {
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    char* end = nullptr;
    const double p = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    if (v == 0) return p == 0;
    if (std::isinf(p)) return std::fabs(v) >= 1.79769313486231e308;  // rounded above DBL_MAX

    const double magnitude = std::fabs(v);
    const double up = std::nextafter(magnitude, INFINITY);
    const double spacing =
        std::isinf(up) ? magnitude - std::nextafter(magnitude, 0.0) : up - magnitude;
    const long double unit15 = std::pow(10.0L, RoundTwice(magnitude).exponent - 14);
    const long double difference = std::fabs(static_cast<long double>(p) - v);
    return std::signbit(p) == std::signbit(v) && difference <= unit15 + spacing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) return 0;
    double v;
    std::memcpy(&v, data, sizeof v);
    if (!std::isfinite(v)) return 0;

    const std::string text = platform::FloatToStr(v, ",");
    Check(text == Expected(v, ","));
    Check(MatchesGrammar(text));
    Check(CloseEnough(v, text));

    // A separator of several bytes goes in as it stands, in the same place.
    std::string wide = platform::FloatToStr(v, "\u066B");
    const std::size_t at = wide.find("\u066B");
    if (at != std::string::npos) wide.replace(at, std::strlen("\u066B"), ",");
    Check(wide == text);
    return 0;
}
