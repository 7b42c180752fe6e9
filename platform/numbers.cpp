#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace platform {

namespace {

[[noreturn]] void ThrowNotAnInteger(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 48);
    message += '\'';
    message += text;
    message += "' n'est pas une valeur entière correcte";
    throw EConvertError(std::move(message));
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads the hexadecimal digits from `pos` to the end as a 32-bit pattern; false when a
// character is not a hex digit or there are more than 8 significant digits.
bool ReadHex(std::string_view text, std::size_t pos, std::uint32_t& pattern) {
    if (pos == text.size()) return false;
    std::uint32_t value = 0;
    int significant = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = HexDigitValue(text[pos]);
        if (digit < 0) return false;
        if (significant == 0 && digit == 0) continue;  // leading zeros do not count
        if (++significant > 8) return false;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    pattern = value;
    return true;
}

// Reads decimal digits from `pos` to the end; false on a non-digit or once the magnitude
// exceeds `limit` (checked at every digit, so a huge text stops early instead of overflowing).
bool ReadDecimal(std::string_view text, std::size_t pos, std::uint32_t limit,
                 std::uint32_t& magnitude) {
    if (pos == text.size()) return false;
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit) return false;
    }
    magnitude = static_cast<std::uint32_t>(value);
    return true;
}

// The value's magnitude as at most 15 significant digits without trailing zeros, with the
// decimal exponent of the first digit.
struct Decimal15 {
    std::string digits;
    int exponent = 0;
};

__extension__ typedef unsigned __int128 Wide;

constexpr int kMostScale = 22;  // 10^22 times a 53-bit significand stays below 2^127
constexpr auto kPowersOfTen = [] {
    std::array<Wide, kMostScale + 1> p{};
    p[0] = 1;
    for (int k = 1; k <= kMostScale; ++k) p[k] = p[k - 1] * 10;
    return p;
}();

// The 18 significant digits of a positive value from 10^-5 to 10^17, rounded to nearest with
// ties to even, in integer arithmetic: every value the window writes, a hundred times faster
// than printf where the standard library has no floating-point to_chars. False elsewhere.
bool EighteenDigitsExactly(double magnitude, std::string& digits, int& exponent) {
    if (!(magnitude >= 1e-5 && magnitude < 1e17)) return false;
    int binary_exponent = 0;
    const double fraction = std::frexp(magnitude, &binary_exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - binary_exponent;  // magnitude = significand / 2^shift
    constexpr Wide kLow = kPowersOfTen[17], kHigh = kPowersOfTen[17] * 10;
    // log10 may be off by one near a power of ten: the scaled value's size says so.
    int first = static_cast<int>(std::floor(std::log10(magnitude)));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int scale = 17 - first;
        if (scale < 0 || scale > kMostScale) return false;
        const Wide scaled = Wide{significand} * kPowersOfTen[scale];
        Wide whole = scaled;
        bool round_up = false;
        if (shift > 0) {
            if (shift >= 127) return false;
            whole = scaled >> shift;
            const Wide rest = scaled - (whole << shift), half = Wide{1} << (shift - 1);
            round_up = rest > half || (rest == half && (whole & 1) != 0);
        } else if (shift < 0) {
            if ((scaled >> (127 + shift)) != 0) return false;
            whole = scaled << -shift;
        }
        if (whole < kLow) {
            --first;
            continue;
        }
        if (whole >= kHigh) {
            ++first;
            continue;
        }
        if (round_up && ++whole == kHigh) {  // 99...9.5 and above: one more digit before the point
            whole = kLow;
            ++first;
        }
        digits = std::to_string(static_cast<std::uint64_t>(whole));
        exponent = first;
        return true;
    }
    return false;
}

// The 18 significant digits of a positive value and the decimal exponent of the first.
void EighteenDigits(double magnitude, std::string& digits, int& exponent) {
    if (EighteenDigitsExactly(magnitude, digits, exponent)) return;
    char buffer[40];
#if defined(__cpp_lib_to_chars)
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, 17);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
#else
    // A standard library without floating-point to_chars (WebAssembly's): its printf rounds
    // exactly too, and the program never sets a C locale there, whose decimal point is skipped
    // all the same.
    const int length = std::snprintf(buffer, sizeof buffer, "%.17e", magnitude);
    const std::string_view text(buffer, static_cast<std::size_t>(std::max(length, 0)));
#endif
    // text: d.ddddddddddddddddde[+-]xx
    const std::size_t e = text.find('e');
    digits.clear();
    for (const char c : text.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
}

// Two-stage rounding: the exact value rounded to 18 digits (to nearest, ties to even, which
// to_chars does exactly and without regard to the C locale), then to 15 digits from the 16th
// digit alone. This is why 5.0279329608938549967 gives ...386 and not ...385.
Decimal15 RoundTo15Digits(double magnitude) {
    std::string digits;
    int exponent = 0;
    EighteenDigits(magnitude, digits, exponent);

    const bool round_up = digits[15] >= '5';
    digits.resize(15);
    if (round_up) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');  // 999...9 became 1000...0
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[i - 1];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    return {std::move(digits), exponent};
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos) ThrowNotAnInteger(text);

    bool negative = false;
    if (text[pos] == '-' || text[pos] == '+') {
        negative = text[pos] == '-';
        ++pos;
    }

    bool hex = false;
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hex = true;
        pos += 1;
    } else if (pos + 1 < text.size() && text[pos] == '0' &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }

    std::uint32_t magnitude = 0;
    const bool ok = hex ? ReadHex(text, pos, magnitude)
                        : ReadDecimal(text, pos, negative ? 2147483648u : 2147483647u, magnitude);
    if (!ok) ThrowNotAnInteger(text);
    // Negating in unsigned arithmetic wraps as 32-bit two's complement ("-$80000000").
    return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

std::string IntToStr(std::int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FloatToStr(double value, std::string_view decimal_separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // negative zero too

    const Decimal15 d = RoundTo15Digits(std::fabs(value));
    std::string out;
    if (value < 0) out += '-';

    const int before_point = d.exponent + 1;
    const int count = static_cast<int>(d.digits.size());
    if (before_point >= -3 && before_point <= 15) {
        if (before_point <= 0) {
            out += '0';
            out += decimal_separator;
            out.append(static_cast<std::size_t>(-before_point), '0');
            out += d.digits;
        } else if (count <= before_point) {
            out += d.digits;
            out.append(static_cast<std::size_t>(before_point - count), '0');
        } else {
            out.append(d.digits, 0, static_cast<std::size_t>(before_point));
            out += decimal_separator;
            out.append(d.digits, static_cast<std::size_t>(before_point));
        }
        return out;
    }

    out += d.digits[0];
    if (count > 1) {
        out += decimal_separator;
        out.append(d.digits, 1);
    }
    out += 'E';
    out += IntToStr(d.exponent);
    return out;
}

}  // namespace platform
