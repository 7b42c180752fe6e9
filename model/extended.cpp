#include "model/extended.h"

#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace model {

namespace {

// __extension__: a GCC and Clang type that -Wpedantic would otherwise reject.
__extension__ typedef unsigned __int128 u128;

// m / 2^shift rounded to nearest, ties to even, for 1 <= shift <= 127; `sticky` says that
// something nonzero lies below the bits of m.
u128 shift_right_rounded(u128 m, int shift, bool sticky) {
    u128 kept = m >> shift;
    const u128 rest = m & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    if (rest > half || (rest == half && (sticky || (kept & 1)))) {
        ++kept;
    }
    return kept;
}

// The 64 leading bits of m * 2^e, rounded to nearest, ties to even. `sticky` says that the exact
// value lies strictly above m * 2^e, by less than 2^e; it is only set when m has more than 64 bits,
// so the rounding position is above the bits it stands for.
SoftExtended round_to_64_bits(bool negative, u128 m, std::int32_t e, bool sticky) {
    if (m == 0) {
        return SoftExtended::from_parts(negative, 0, 0);
    }
    const auto high = static_cast<std::uint64_t>(m >> 64);
    const int width = high != 0 ? 128 - std::countl_zero(high)
                                : 64 - std::countl_zero(static_cast<std::uint64_t>(m));
    if (width <= 64) {
        assert(!sticky);
        const int shift = 64 - width;
        return SoftExtended::from_parts(negative, static_cast<std::uint64_t>(m) << shift, e - shift);
    }
    const int shift = width - 64;
    u128 kept = shift_right_rounded(m, shift, sticky);
    std::int32_t exponent = e + shift;
    if (kept >> 64) {  // carried into a 65th bit: 2^64
        kept >>= 1;
        ++exponent;
    }
    return SoftExtended::from_parts(negative, static_cast<std::uint64_t>(kept), exponent);
}

bool magnitude_less(const SoftExtended& a, const SoftExtended& b) {
    if (a.is_zero() || b.is_zero()) {
        return a.is_zero() && !b.is_zero();
    }
    if (a.exponent() != b.exponent()) {
        return a.exponent() < b.exponent();
    }
    return a.mantissa() < b.mantissa();
}

// Adding and taking away 1.5 * 2^(digits - 1) leaves no bit below the units, so the sum is
// rounded to an integer in the default rounding mode, to nearest with ties to even, exactly as
// wanted, for any value of magnitude below 2^(digits - 2). The bar of every step is placed this
// way: it needs no library call and no switch of the x87 control word, several times faster
// than floor() and a conversion. Each operation must round to Real itself.
static_assert(FLT_EVAL_METHOD == 0, "double operations must round to double");

template <class Real>
constexpr Real integer_rounding_shift() {
    Real shift = 1.5;
    for (int i = 1; i < std::numeric_limits<Real>::digits; ++i) shift *= 2;
    return shift;
}

template <class Real>
std::int32_t round_half_even_real(Real value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= Real(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= Real(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    constexpr Real shift = integer_rounding_shift<Real>();
    const Real nearest = (value + shift) - shift;
    // An integer of the int32 range: exact as a double, whose conversion is one instruction.
    return static_cast<std::int32_t>(static_cast<double>(nearest));
}

}  // namespace

SoftExtended SoftExtended::from_parts(bool negative, std::uint64_t mantissa, std::int32_t exponent) {
    SoftExtended r;
    r.negative_ = negative;
    r.mantissa_ = mantissa;
    r.exponent_ = mantissa == 0 ? 0 : exponent;
    return r;
}

SoftExtended::SoftExtended(std::int32_t value) {
    const bool negative = value < 0;
    // Magnitude in unsigned arithmetic: -2147483648 has no int32 negation.
    const std::uint32_t magnitude =
        negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    *this = round_to_64_bits(negative, magnitude, 0, false);
}

SoftExtended::SoftExtended(double value) {
    std::uint64_t bits;  // std::bit_cast, which WebAssembly's standard library lacks
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63;
    const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    assert(biased != 0x7FF && "finite values only");
    std::int32_t exponent = -1074;
    if (biased != 0) {
        fraction |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    *this = round_to_64_bits(negative, fraction, exponent, false);
}

double SoftExtended::to_double() const {
    if (is_zero()) {
        return negative_ ? -0.0 : 0.0;
    }
    // The value lies in [2^top, 2^(top + 1)).
    const std::int64_t top = std::int64_t{exponent_} + 63;
    if (top > 1023) {
        return negative_ ? -HUGE_VAL : HUGE_VAL;
    }
    // 53 bits kept for a normal result, fewer below 2^-1022.
    const std::int64_t shift = top >= -1022 ? 11 : 11 + (-1022 - top);
    u128 kept = 0;
    if (shift <= 64) {
        kept = shift_right_rounded(mantissa_, static_cast<int>(shift), false);
    }  // else the value is below half the smallest subnormal: it rounds to zero
    const double magnitude =
        std::ldexp(static_cast<double>(static_cast<std::uint64_t>(kept)),
                   static_cast<int>(exponent_ + (shift <= 64 ? shift : 0)));
    return negative_ ? -magnitude : magnitude;
}

std::int32_t SoftExtended::round_to_int32() const {
    if (is_zero()) {
        return 0;
    }
    // The rounded magnitude; 2^32 stands for everything beyond the int32 range.
    std::uint64_t magnitude = std::uint64_t{1} << 32;
    if (exponent_ < -31) {  // below 2^32
        const std::int32_t shift = -exponent_;
        magnitude = 0;  // stays so below one half
        if (shift <= 64) {
            magnitude = static_cast<std::uint64_t>(shift_right_rounded(mantissa_, shift, false));
        }
    }
    if (negative_) {
        return magnitude >= (std::uint64_t{1} << 31) ? std::numeric_limits<std::int32_t>::min()
                                                     : -static_cast<std::int32_t>(magnitude);
    }
    return magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(magnitude);
}

SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
    if (a.is_zero() && b.is_zero()) {
        // -0 + -0 is -0; any other sum of zeros is +0.
        return SoftExtended::from_parts(a.negative() && b.negative(), 0, 0);
    }
    if (b.is_zero()) {
        return a;
    }
    if (a.is_zero()) {
        return b;
    }
    const SoftExtended& big = magnitude_less(a, b) ? b : a;
    const SoftExtended& small = magnitude_less(a, b) ? a : b;
    // Both mantissas with 63 guard bits below; the smaller one shifted into line, the bits that
    // fall off kept only as a sticky flag.
    const u128 high = u128{big.mantissa()} << 63;
    const std::int64_t distance = std::int64_t{big.exponent()} - small.exponent();
    u128 low = 0;
    bool sticky = false;
    if (distance < 127) {
        const u128 aligned = u128{small.mantissa()} << 63;
        low = aligned >> distance;
        sticky = (low << distance) != aligned;
    } else {
        sticky = true;
    }
    const std::int32_t exponent = big.exponent() - 63;
    if (big.negative() == small.negative()) {
        return round_to_64_bits(big.negative(), high + low, exponent, sticky);
    }
    if (high == low && !sticky) {
        return SoftExtended::from_parts(false, 0, 0);  // exact cancellation gives +0
    }
    // With bits lost, the exact difference lies strictly between high - low - 1 and high - low.
    return round_to_64_bits(big.negative(), high - low - (sticky ? 1 : 0), exponent, sticky);
}

SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
    const bool negative = a.negative() != b.negative();
    if (a.is_zero() || b.is_zero()) {
        return SoftExtended::from_parts(negative, 0, 0);
    }
    return round_to_64_bits(negative, u128{a.mantissa()} * b.mantissa(),
                            a.exponent() + b.exponent(), false);
}

SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
    assert(!b.is_zero());
    const bool negative = a.negative() != b.negative();
    if (a.is_zero()) {
        return SoftExtended::from_parts(negative, 0, 0);
    }
    // A quotient of 64 or 65 bits, then two more bits from the remainder, so that at least
    // 66 bits reach the rounding and the remainder below them is a sticky flag.
    const u128 divisor = b.mantissa();
    const u128 numerator = u128{a.mantissa()} << 64;
    const u128 quotient = numerator / divisor;
    const u128 remainder = numerator % divisor;
    const u128 next = (remainder << 2) / divisor;
    const u128 last = (remainder << 2) % divisor;
    return round_to_64_bits(negative, (quotient << 2) | next, a.exponent() - b.exponent() - 66,
                            last != 0);
}

SoftExtended sqrt(const SoftExtended& a) {
    assert(a.is_zero() || !a.negative());
    if (a.is_zero()) {
        return a;
    }
    // The mantissa widened to 127 or 128 bits so that the exponent left is even: its root has
    // exactly 64 bits.
    const int widen = (a.exponent() & 1) != 0 ? 63 : 64;
    u128 rest = u128{a.mantissa()} << widen;
    // Digit by digit: root is the integer part of the root, rest what is left of the radicand.
    u128 root = 0;
    for (u128 bit = u128{1} << 126; bit != 0; bit >>= 2) {
        if (rest >= root + bit) {
            rest -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    // The root is above root + 1/2 when the rest exceeds root (the rest is an integer, and an
    // integer radicand never lies halfway: no exact ties). Below that bit, something is left
    // unless the root was exact.
    const bool above_half = rest > root;
    const auto exponent = static_cast<std::int32_t>((std::int64_t{a.exponent()} - widen) / 2);
    return round_to_64_bits(false, (root << 1) | (above_half ? 1 : 0), exponent - 1, rest != 0);
}

std::int32_t round_half_even(double value) { return round_half_even_real(value); }
std::int32_t round_half_even(long double value) { return round_half_even_real(value); }

}  // namespace model
