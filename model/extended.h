// Extended-precision reals (64-bit mantissa, every operation rounded to nearest, ties to even)
// and the rounding of reals to integers, halves to the even neighbour.
//
// The frequencies and their sum are computed in this format so that their last bit is the one
// the program has always shown (one count in 3 drops gives 33.333333333333336, not the
// 33.33333333333333 of double arithmetic). Where long double is the x87 80-bit format it is
// used directly; elsewhere a small software version with the same rounding takes its place.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace model {

// Finite values only, with a 32-bit exponent (wider than the x87 one, so no overflow or
// subnormal range for anything the program computes). Zero keeps its sign.
class SoftExtended {
public:
    constexpr SoftExtended() = default;
    explicit SoftExtended(std::int32_t value);
    explicit SoftExtended(double value);  // exact

    // Value = (negative ? -1 : 1) * mantissa * 2^exponent; mantissa has its top bit set
    // unless the value is zero.
    static SoftExtended from_parts(bool negative, std::uint64_t mantissa, std::int32_t exponent);
    bool negative() const { return negative_; }
    std::uint64_t mantissa() const { return mantissa_; }
    std::int32_t exponent() const { return exponent_; }
    bool is_zero() const { return mantissa_ == 0; }

    double to_double() const;  // rounded to nearest, ties to even (subnormals and infinity too)
    std::int32_t round_to_int32() const;  // see round_half_even below

    friend SoftExtended operator-(SoftExtended a) {
        a.negative_ = !a.negative_;
        return a;
    }
    friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b);
    friend SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) { return a + -b; }
    friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b);
    // b must not be zero.
    friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b);
    // a must not be below zero; the root of -0 is -0.
    friend SoftExtended sqrt(const SoftExtended& a);

private:
    bool negative_ = false;
    std::uint64_t mantissa_ = 0;
    std::int32_t exponent_ = 0;
};

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4). Values beyond the signed
// 32-bit range clamp to its ends and NaN gives 0: the program never produces either, but a
// conversion with undefined behaviour is not an option.
std::int32_t round_half_even(double value);
std::int32_t round_half_even(long double value);

// The native x87 format behind the same interface as SoftExtended.
class NativeExtended {
public:
    constexpr NativeExtended() = default;
    explicit NativeExtended(std::int32_t value) : value_(value) {}
    explicit NativeExtended(double value) : value_(value) {}
    static NativeExtended from_long_double(long double value) {
        NativeExtended r;
        r.value_ = value;
        return r;
    }

    long double value() const { return value_; }
    double to_double() const { return static_cast<double>(value_); }
    std::int32_t round_to_int32() const { return round_half_even(value_); }

    friend NativeExtended operator-(NativeExtended a) { return from_long_double(-a.value_); }
    friend NativeExtended operator+(NativeExtended a, NativeExtended b) {
        return from_long_double(a.value_ + b.value_);
    }
    friend NativeExtended operator-(NativeExtended a, NativeExtended b) {
        return from_long_double(a.value_ - b.value_);
    }
    friend NativeExtended operator*(NativeExtended a, NativeExtended b) {
        return from_long_double(a.value_ * b.value_);
    }
    friend NativeExtended operator/(NativeExtended a, NativeExtended b) {
        return from_long_double(a.value_ / b.value_);
    }
    friend NativeExtended sqrt(NativeExtended a) { return from_long_double(std::sqrt(a.value_)); }

private:
    long double value_ = 0.0L;
};

inline constexpr bool native_extended_available = std::numeric_limits<long double>::digits == 64;

using Extended = std::conditional_t<native_extended_available, NativeExtended, SoftExtended>;

// count / n * 100 in Real, the quotient rounded first, then the product; stored as a double.
template <class Real>
double percentage(std::int32_t count, std::int32_t n) {
    return (Real(count) / Real(n) * Real(100)).to_double();
}

// The values added from left to right in Real and rounded to double once, at the end.
template <class Real, std::size_t N>
double sum_left_to_right(const std::array<double, N>& values) {
    static_assert(N > 0);
    Real total(values[0]);
    for (std::size_t k = 1; k < N; ++k) {
        total = total + Real(values[k]);
    }
    return total.to_double();
}

}  // namespace model
