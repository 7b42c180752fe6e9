// StrToInt against a second reading of the same rules, written apart from it: every text
// must be accepted or rejected alike, with the same value, and a rejection must quote the text.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/numbers.h"

namespace {

// Parses all of `digits` in `base`, or nothing: no sign, no prefix, no blank, nothing after.
template <typename T>
std::optional<T> ParseAll(std::string_view digits, int base) {
    T value{};
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
    // No digits at all, or a value too big for T, comes back in ec; a stray character after valid
    // digits shows only as ptr short of end. from_chars takes a '-' for signed types alone, so T
    // must be unsigned for a sign to be refused.
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

// Brings any value into the signed 32-bit range as two's complement would.
std::int32_t Wrap32(std::int64_t value) {
    constexpr std::int64_t kModulus = std::int64_t{1} << 32;
    std::int64_t r = value % kModulus;
    // % keeps the sign of the dividend, so r is first moved into 0 to 2^32 - 1, then its upper
    // half down by 2^32: 4294967295 becomes -1.
    if (r < 0) r += kModulus;
    if (r >= kModulus / 2) r -= kModulus;
    return static_cast<std::int32_t>(r);
}

std::optional<std::int32_t> ReadHex(std::string_view digits, bool minus) {
    if (digits.empty()) return std::nullopt;
    const std::size_t first = digits.find_first_not_of('0');
    const std::string_view significant =
        first == std::string_view::npos ? std::string_view{} : digits.substr(first);
    // Leading zeros are free, so the limit counts from the first nonzero digit. Eight hex digits
    // always fit in 32 bits, which leaves a non-hex character as the one way ParseAll can fail
    // below.
    if (significant.size() > 8) return std::nullopt;
    std::uint32_t pattern = 0;
    if (!significant.empty()) {
        const auto parsed = ParseAll<std::uint32_t>(significant, 16);
        if (!parsed) return std::nullopt;
        pattern = *parsed;
    }
    const std::int64_t as_signed = Wrap32(pattern);
    // Negated in 64 bits, then wrapped again: "-$FFFFFFFF" gives 1, and "-$80000000" gives 2^31,
    // which wraps back to -2147483648.
    return Wrap32(minus ? -as_signed : as_signed);
}

std::optional<std::int32_t> ReadDecimal(std::string_view digits, bool minus) {
    const auto magnitude = ParseAll<std::uint64_t>(digits, 10);
    // This cap keeps the casts to int64 and the negation below from overflowing; the exact range
    // is tested after the sign is applied, so "-2147483648" passes and "2147483648" does not.
    if (!magnitude || *magnitude > (std::uint64_t{1} << 32)) return std::nullopt;
    const std::int64_t value =
        minus ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ReadInteger(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    std::string_view rest = text.substr(start);
    bool minus = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        minus = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // Tested before the decimal reading, which would stop at the 'x' and reject the text. A prefix
    // with nothing after it is rejected by ReadHex.
    if (rest.starts_with("0x") || rest.starts_with("0X")) return ReadHex(rest.substr(2), minus);
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        return ReadHex(rest.substr(1), minus);
    }
    return ReadDecimal(rest, minus);
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = ReadInteger(text);
    try {
        const std::int32_t value = platform::StrToInt(text);
        Check(expected.has_value() && *expected == value);

        char plain[16];
        const int length = std::snprintf(plain, sizeof plain, "%d", static_cast<int>(value));
        const std::string written = platform::IntToStr(value);
        Check(written == std::string_view(plain, static_cast<std::size_t>(length)));
        Check(platform::StrToInt(written) == value);
    } catch (const platform::EConvertError& error) {
        Check(!expected.has_value());
        // Built from the whole view, so zero bytes in the input must appear in the message too.
        const std::string quoted =
            "'" + std::string(text) + "' n'est pas une valeur entière correcte";
        Check(error.Message() == quoted);
    }
    return 0;
}
