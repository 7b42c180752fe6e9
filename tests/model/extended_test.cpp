// The extended-precision formats: the software fallback against the x87 format operation by
// operation, both on the program's worked values, and the rounding of reals to integers.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <type_traits>
#include <vector>

#include "model/extended.h"

namespace {

using model::NativeExtended;
using model::SoftExtended;

constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

// ---------------------------------------------------------------------------------------------
// Both formats on the program's own values.

template <class Real>
class BothFormats : public ::testing::Test {
protected:
    // Only the native half of the typed tests depends on the platform: where long double is
    // another format, it is skipped before its test body runs, while the SoftExtended half still
    // runs and is held to the same expected values.
    void SetUp() override {
        if (std::is_same_v<Real, NativeExtended> && !model::native_extended_available) {
            GTEST_SKIP() << "long double is not the 80-bit format here";
        }
    }
};
using Formats = ::testing::Types<NativeExtended, SoftExtended>;
// Instantiates each TYPED_TEST of this suite once per format, with TypeParam as the format, so a
// case added to a table below must hold for both.
TYPED_TEST_SUITE(BothFormats, Formats);

// The comparison is exact, not approximate, so a result that is off by one last bit of a double
// fails. With count and n both at int_max the answer must be 100, although count times 100 would
// not fit in 32-bit integers.
TYPED_TEST(BothFormats, Percentages) {
    struct Case {
        std::int32_t count, n;
        double expected;
    };
    const std::vector<Case> cases = {
        {1, 11, 9.090909090909092},   {2, 11, 18.181818181818183}, {8, 11, 72.72727272727273},
        {1, 3, 33.333333333333336},   {2, 3, 66.66666666666667},   {65, 1000, 6.5},
        {1, 8, 12.5},                 {0, 7, 0.0},                 {7, 7, 100.0},
        {int_max, int_max, 100.0},    {-1, 4, -25.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model::percentage<TypeParam>(c.count, c.n), c.expected)
            << c.count << " of " << c.n;
    }
}

TYPED_TEST(BothFormats, SumsRoundToDoubleOnceAtTheEnd) {
    const std::array<double, 10> eleven = {9.090909090909092, 18.181818181818183,
                                           72.72727272727273};
    // The expected value is 100 + 2^-46, the next double above 100. The extended sum keeps the
    // bits that double additions round away, and they amount to more than half of that step, so
    // the single rounding at the end goes up.
    EXPECT_EQ(model::sum_left_to_right<TypeParam>(eleven), std::nextafter(100.0, 200.0));
    // In double the same additions give exactly 100.
    EXPECT_EQ(eleven[0] + eleven[1] + eleven[2], 100.0);

    // 1 + 2^-53 + 2^-53: each half-ulp addition alone would be lost in double.
    const std::array<double, 3> halves = {1.0, std::ldexp(1.0, -53), std::ldexp(1.0, -53)};
    // A 64-bit mantissa that starts at 1 reaches down to 2^-63, so it holds 1 + 2^-53 exactly. The
    // second addition then makes 1 + 2^-52, which is the next double after 1 and survives the
    // final rounding.
    EXPECT_EQ(model::sum_left_to_right<TypeParam>(halves), std::nextafter(1.0, 2.0));

    const std::array<double, 10> zeros{};
    // EXPECT_EQ takes 0.0 and -0.0 as equal, so this checks the value of an empty run's sum but
    // not its sign.
    EXPECT_EQ(model::sum_left_to_right<TypeParam>(zeros), 0.0);
}

TYPED_TEST(BothFormats, RoundsToInt32HalvesToEven) {
    struct Case {
        TypeParam value;
        std::int32_t expected;
    };
    // The half is added in the format under test, where int_max + 0.5 is exact, so the tie really
    // reaches round_to_int32.
    const TypeParam half(0.5);
    // The value 0.49999999999999994 catches rounding done by adding 0.5 and truncating, since that
    // sum becomes 1 in double. The case for 99 is 99.5 - 2^-53: going through double first would
    // make it 99.5, and the tie would then go to 100. The value 2^32 has 32 zero low bits, so
    // plain truncation to 32 bits would give 0 where int_max is wanted.
    const std::vector<Case> cases = {
        {TypeParam(2.5), 2},
        {TypeParam(3.5), 4},
        {TypeParam(-2.5), -2},
        {TypeParam(-3.5), -4},
        {TypeParam(0.49999999999999994), 0},
        {TypeParam(88.5), 88},
        {TypeParam(100) - TypeParam(0.5 + std::ldexp(1.0, -53)), 99},  // below 99.5 only here
        {TypeParam(int_max) + half, int_max},    // would round to 2^31: clamped
        {TypeParam(int_min) - half, int_min},    // -2^31 is even
        {TypeParam(int_min) - TypeParam(1), int_min},
        {TypeParam(1e300), int_max},
        {TypeParam(-1e300), int_min},
        {TypeParam(1e-300), 0},
        {TypeParam(int_min), int_min},
        {TypeParam(int_max), int_max},
        {TypeParam(4294967296.0), int_max},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.round_to_int32(), c.expected) << c.value.to_double();
    }
}

TYPED_TEST(BothFormats, SquareRoots) {
    struct Case {
        double value, root;
    };
    const std::vector<Case> cases = {
        {4, 2},     {6.25, 2.5},   {0.5, 0.7071067811865476}, {2, 1.4142135623730951},
        {10, 3.1622776601683795},  {1e-300, 1e-150},          {1e300, 9.9999999999999998e+149},
        {0.0, 0.0}, {-0.0, -0.0},
    };
    for (const Case& c : cases) {
        const double root = sqrt(TypeParam(c.value)).to_double();
        // Comparing the bit patterns tells -0.0 from 0.0, which == would not; the root of -0.0
        // must keep its sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(root), std::bit_cast<std::uint64_t>(c.root))
            << "sqrt " << c.value << " gave " << root;
    }
}

TEST(RoundHalfEven, Doubles) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    // Ties go to the even neighbour on both sides of zero: 12.5 gives 12, 37.5 gives 38, -1.5
    // gives -2. Results outside the int32 range, infinities included, clamp to the nearer end, and
    // NaN gives 0.
    const std::vector<Case> cases = {
        {12.5, 12},      {37.5, 38},    {62.5, 62},   {6.5, 6},  {99.5, 100},
        {-0.5, 0},       {-1.5, -2},    {0.0, 0},     {-0.0, 0}, {100.00000000000001, 100},
        {2147483647.5, int_max},        {3e9, int_max},           {-2147483648.5, int_min},
        {-3e9, int_min}, {HUGE_VAL, int_max}, {-HUGE_VAL, int_min}, {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model::round_half_even(c.value), c.expected) << c.value;
    }
}

// ---------------------------------------------------------------------------------------------
// The fallback against the x87 format, bit for bit.

long double to_long_double(const SoftExtended& x) {
    // A SoftExtended is worth mantissa times 2^exponent with the mantissa read as an integer, so
    // 1.0 is 2^63 times 2^-63. The cast is exact only if long double has 64 mantissa bits, which
    // is why the tests using it sit behind the skip in AgainstNative. The sign is applied last so
    // that a zero can become -0.
    const long double magnitude = std::ldexp(static_cast<long double>(x.mantissa()), x.exponent());
    return x.negative() ? -magnitude : magnitude;
}

// Equal means the same value and the same sign bit, because == alone would accept +0 for -0.
testing::AssertionResult same(const SoftExtended& soft, const NativeExtended& native) {
    const long double s = to_long_double(soft);
    const long double n = native.value();
    if (s == n && std::signbit(s) == std::signbit(n)) {
        return testing::AssertionSuccess();
    }
    std::ostringstream out;
    // 21 significant digits are enough to tell any two 64-bit mantissas apart, so a mismatch in
    // the last bit shows in the message.
    out.precision(21);
    out << "soft " << s << " native " << n;
    return testing::AssertionFailure() << out.str();
}

// GoogleTest builds a new fixture for each test, so each one starts its random sequence from the
// same seed and does not depend on which tests ran before it.
class AgainstNative : public ::testing::Test {
protected:
    void SetUp() override {
        if (!model::native_extended_available) {
            GTEST_SKIP() << "long double is not the 80-bit format here";
        }
    }

    // Mantissas that make ties and carries frequent: sparse ones, runs of ones, and plain
    // random ones.
    std::uint64_t mantissa() {
        // Every branch sets bit 63, so the mantissas are normalised and never zero; pair() relies
        // on this to divide without meeting a zero divisor.
        const std::uint64_t top = std::uint64_t{1} << 63;
        switch (random() % 4) {
            case 0:
                return top | (std::uint64_t{1} << (random() % 63)) | (random() % 2);
            case 1:
                // A run of ones from bit 63 down to a random bit. With a shift of 0 all 64 bits
                // are set, so the slightest rounding up carries through the whole mantissa into
                // the exponent.
                return (~std::uint64_t{0} << (random() % 64)) | top;
            case 2:
                return top | (random() & 0xFF);
            default:
                return top | random();
        }
    }

    // Pairs of operands of both formats, exponents close enough that the bits interact.
    struct Pair {
        SoftExtended soft_a, soft_b;
        NativeExtended native_a, native_b;
    };
    Pair pair() {
        // Gives -163 to 36. The -63 accounts for the integer mantissa, so the leading bit of a is
        // worth between 2^-100 and 2^99, far from overflow and underflow in either format.
        const auto ea = static_cast<std::int32_t>(random() % 200) - 100 - 63;
        // The exponent of b runs from 5 above that of a to 134 below it. Past a distance of 64 the
        // bits of b lie wholly below those of a and can only affect rounding.
        const auto eb = ea - static_cast<std::int32_t>(random() % 140) + 5;
        const SoftExtended a = SoftExtended::from_parts(random() % 2, mantissa(), ea);
        const SoftExtended b = SoftExtended::from_parts(random() % 2, mantissa(), eb);
        // The native operands are converted from the soft ones, so both sides start from identical
        // values and a difference can only come from the operation.
        return {a, b, native(a), native(b)};
    }
    static NativeExtended native(const SoftExtended& x) {
        return NativeExtended::from_long_double(to_long_double(x));
    }

    std::mt19937_64 random{20240601};
};

TEST_F(AgainstNative, ConversionsFromInt32AndDouble) {
    std::vector<std::int32_t> ints = {0, 1, -1, 10, 100, int_max, int_min, int_min + 1};
    std::vector<double> doubles = {0.0,     -0.0,     1.0,      -1.0,   0.1,  DBL_MAX, -DBL_MAX,
                                   DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 6.5, 1e-310};
    for (int i = 0; i < 20000; ++i) {
        ints.push_back(static_cast<std::int32_t>(random()));
        // Random bit patterns spread over all double exponents, subnormals included; infinities
        // and NaNs are left out below.
        const auto d = std::bit_cast<double>(random());
        if (std::isfinite(d)) {
            doubles.push_back(d);
        }
    }
    for (std::int32_t v : ints) {
        EXPECT_TRUE(same(SoftExtended(v), NativeExtended(v))) << v;
    }
    for (double v : doubles) {
        EXPECT_TRUE(same(SoftExtended(v), NativeExtended(v))) << v;
        // A double fits in the extended format exactly, so the way back must return the same bits,
        // for subnormals and -0.0 too.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(SoftExtended(v).to_double()),
                  std::bit_cast<std::uint64_t>(v));
    }
}

TEST_F(AgainstNative, ConversionToDoubleRoundsTiesToEven) {
    std::vector<SoftExtended> values;
    const std::uint64_t top = std::uint64_t{1} << 63;
    const std::uint64_t tie = std::uint64_t{1} << 10;  // half of the last kept bit
    // The leading bit is worth 2^(e + 63). So -1085 is the smallest normal double, -1086 the first
    // subnormal step, -1137 the smallest subnormal, and -1138 half of that, where the tie with
    // zero is decided. At the top, 960 is the last finite power, whose all-ones mantissa rounds up
    // to infinity, and 961 always overflows.
    for (std::int32_t e : {-63, -1000, -1085, -1086, -1100, -1126, -1137, -1138, -1139, -1200,
                           960, 961}) {
        // Going from 64 to 53 bits drops the low 11. For normal results, top | tie is an exact tie
        // with an even last bit and goes down, while adding tie << 1 makes that bit odd and the
        // tie goes up. One unit more or less than the tie must break it, and all ones must carry
        // into the exponent.
        for (std::uint64_t m : {top, top | tie, top | tie | 1, top | tie | (tie << 1), top | (tie - 1),
                                ~std::uint64_t{0}, top | (tie << 1), top | 1}) {
            values.push_back(SoftExtended::from_parts(false, m, e));
            values.push_back(SoftExtended::from_parts(true, m, e));
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const auto e = static_cast<std::int32_t>(random() % 2300) - 1200;
        values.push_back(SoftExtended::from_parts(random() % 2, mantissa(), e));
    }
    for (const SoftExtended& v : values) {
        const double expected = static_cast<double>(to_long_double(v));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v.to_double()), std::bit_cast<std::uint64_t>(expected))
            << static_cast<double>(to_long_double(v)) << " exponent " << v.exponent();
    }
}

TEST_F(AgainstNative, AddSubtractMultiplyDivide) {
    for (int i = 0; i < 200000; ++i) {
        const Pair p = pair();
        // ASSERT stops at the first mismatch, so a broken operation yields one report instead of
        // up to 200000.
        ASSERT_TRUE(same(p.soft_a + p.soft_b, p.native_a + p.native_b)) << "add, case " << i;
        ASSERT_TRUE(same(p.soft_a - p.soft_b, p.native_a - p.native_b)) << "subtract, case " << i;
        ASSERT_TRUE(same(p.soft_a * p.soft_b, p.native_a * p.native_b)) << "multiply, case " << i;
        ASSERT_TRUE(same(p.soft_a / p.soft_b, p.native_a / p.native_b)) << "divide, case " << i;
    }
}

TEST_F(AgainstNative, ExactTiesInAdditionAtEveryDistance) {
    const std::uint64_t top = std::uint64_t{1} << 63;
    const std::vector<std::uint64_t> mantissas = {top, top | 1, top | 2, top | 3, ~std::uint64_t{0},
                                                  top | (top >> 1), ~std::uint64_t{0} - 1};
    // With a in [1, 2), its last bit is worth 2^-63. At distance 64 a b of mantissa top is 2^-64,
    // an exact tie; when b is subtracted from 1 the result has finer steps and the tie moves to
    // distance 65. Going on to 130 covers operands that lie entirely below the rounding position.
    for (std::int32_t distance = 0; distance <= 130; ++distance) {
        for (std::uint64_t ma : mantissas) {
            for (std::uint64_t mb : mantissas) {
                for (bool negative_b : {false, true}) {
                    const auto a = SoftExtended::from_parts(false, ma, -63);
                    const auto b = SoftExtended::from_parts(negative_b, mb, -63 - distance);
                    const auto na = NativeExtended::from_long_double(to_long_double(a));
                    const auto nb = NativeExtended::from_long_double(to_long_double(b));
                    ASSERT_TRUE(same(a + b, na + nb)) << "distance " << distance;
                    // Both orders are tried so that the smaller operand also comes first, which an
                    // implementation that aligns or swaps its operands must handle alike.
                    ASSERT_TRUE(same(b + a, nb + na)) << "distance " << distance;
                }
            }
        }
    }
    const auto one = SoftExtended(1);
    EXPECT_TRUE(same(one - one, NativeExtended(1) - NativeExtended(1)));  // +0
    // Two negative zeros add up to -0, unlike the cancellation above, and same() checks that sign.
    EXPECT_TRUE(same(SoftExtended(-0.0) + SoftExtended(-0.0), NativeExtended(-0.0) + NativeExtended(-0.0)));
}

// Square roots around the places where rounding goes wrong, each at exponents of both parities
// up to the ends of the x87 range. Near halfway: roots a hair above or below halfway between two
// 64-bit mantissas (the radicand's bits from 2-adic square roots of small c: (2r + 1)^2 is
// m 2^66 + c, or m 2^65 + c at an odd exponent). A root is never exactly halfway.
TEST_F(AgainstNative, SquareRootEdgeCases) {
    struct Case {
        const char* name;
        std::uint64_t mantissa;
        bool odd;            // the exponent the root is given for: odd, or even
        std::uint64_t root;  // its mantissa, correctly rounded; 0: only against the x87 one
    };
    const std::uint64_t top = std::uint64_t{1} << 63;
    const std::vector<Case> cases = {
        {"a power of two", top, true, top},
        {"twice a power of two", top, false, 0xB504F333F9DE6484u},
        {"the largest 32-bit square", 0xFFFFFFFE00000001u, false, 0xFFFFFFFF00000000u},
        {"just above it", 0xFFFFFFFE00000002u, false, 0},
        {"just below it", 0xFFFFFFFE00000000u, false, 0},
        {"9", 0x9000000000000000u, false, 0xC000000000000000u},
        {"just above 9", 0x9000000000000001u, false, 0},
        {"just below 9", 0x8FFFFFFFFFFFFFFFu, false, 0},
        {"the largest mantissa", ~std::uint64_t{0}, true, 0},
        {"just above the power", top | 1, true, 0},
        {"near halfway, below by the least: c 1", ~std::uint64_t{0}, false, ~std::uint64_t{0}},
        {"near halfway, below: c 9", 0xFFFFFFFFFFFFFFFDu, false, 0xFFFFFFFFFFFFFFFEu},
        {"near halfway, below: c 17", 0x8BCE3DE45B55F259u, false, 0xBD2EDF0666166C8Bu},
        {"near halfway, above: c -7", 0xE6F077A8C3DC6DCAu, false, 0xF325A24E31B39FA6u},
        {"near halfway, above: c -15", 0x9CED2B13E0BAF4ACu, false, 0xC86EB53FC108DD94u},
        {"near halfway, above: c -23", 0xBFB0DA538135A2AAu, false, 0xDD862077061349EAu},
        {"near halfway, below by the least, odd: c 1", top | 1, true, top},
        {"near halfway, below, odd: c 9", top | 3, true, top | 1},
        {"near halfway, above an even root, odd: c -7", 0x9AFF217C5D831DB3u, true,
         0x8CDA5DB1CE4C605Bu},
        {"near halfway, above an even root, odd: c -23", 0xCE3CF1DCDDF789DBu, true,
         0xA279DF88F9ECB617u},
        {"near halfway, above an even root, odd: c -31", 0xFD0126ABFE973B88u, true,
         0xB3F507BA11D0ABB9u},
    };
    // From 2^-16382 to just below 2^16384, the x87 format's normal values.
    const std::array<std::int32_t, 4> odd_exponents = {-16445, -63, 1, 16319};
    // Both lists need the same length, because the ?: in the loop below needs one common array
    // type.
    const std::array<std::int32_t, 4> even_exponents = {-16444, -64, 0, 16320};
    for (const Case& c : cases) {
        for (const std::int32_t e : c.odd ? odd_exponents : even_exponents) {
            const auto value = SoftExtended::from_parts(false, c.mantissa, e);
            const SoftExtended root = sqrt(value);
            EXPECT_TRUE(same(root, sqrt(native(value)))) << c.name << ", exponent " << e;
            if (c.root != 0) {
                // m 2^e is m 2^w 2^(e - w) with e - w even: 63 or 64 more bits, a 64-bit root.
                const std::int32_t root_exponent = (e - (c.odd ? 63 : 64)) / 2;
                // For the largest 32-bit square at exponent 0, the root is 2^32 - 1: mantissa
                // 0xFFFFFFFF00000000 with exponent (0 - 64) / 2 = -32. The halving is always exact
                // because the parity of e matches the width subtracted.
                EXPECT_EQ(root.mantissa(), c.root) << c.name << ", exponent " << e;
                EXPECT_EQ(root.exponent(), root_exponent) << c.name << ", exponent " << e;
            }
        }
    }
    EXPECT_TRUE(same(sqrt(SoftExtended(0.0)), sqrt(NativeExtended(0.0))));
    EXPECT_TRUE(same(sqrt(SoftExtended(-0.0)), sqrt(NativeExtended(-0.0))));
}

TEST_F(AgainstNative, SquareRoots) {
    for (int i = 0; i < 500000; ++i) {
        std::uint64_t m = mantissa();
        if (i % 4 == 0) {  // a square of up to 32 bits and its neighbours: exact roots or nearly
            // Setting bit 31 keeps r between 2^31 and 2^32 - 1, so r * r plus or minus 1 fits in
            // 64 bits and is never zero.
            const std::uint64_t r = (random() >> 32) | (std::uint64_t{1} << 31);
            m = r * r + (random() % 3) - 1;
            // Moves the leading one back to bit 63, as in the other mantissas here; r * r - 1 can
            // be as small as 2^62 - 1, which needs a shift of 2.
            m <<= std::countl_zero(m);
        }
        // Mostly the exponents of the program's values, now and then anywhere in the x87 range.
        const auto e = i % 8 == 0 ? static_cast<std::int32_t>(random() % 32766) - 16445
                                  : static_cast<std::int32_t>(random() % 200) - 163;
        const auto value = SoftExtended::from_parts(false, m, e);
        ASSERT_TRUE(same(sqrt(value), sqrt(native(value)))) << "case " << i;
    }
}

// Every percentage of a run of up to 2000 drops, and sums of the ten stored frequencies.
TEST_F(AgainstNative, PercentagesAndSumsOfRuns) {
    for (std::int32_t n = 1; n <= 2000; ++n) {
        for (std::int32_t count = 0; count <= n; ++count) {
            const double soft = model::percentage<SoftExtended>(count, n);
            const double native = model::percentage<NativeExtended>(count, n);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(soft), std::bit_cast<std::uint64_t>(native))
                << count << " of " << n;
        }
    }
    for (int i = 0; i < 50000; ++i) {
        const auto n = static_cast<std::int32_t>(random() % 5000) + 1;
        std::array<double, 10> frequencies{};
        std::int32_t left = n;
        for (double& f : frequencies) {
            // Each count is drawn from what is left of the run, so the ten never add up to more
            // than n. The + 1 lets a count take everything left and keeps the modulus above zero
            // once nothing is left.
            const auto count = static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(left + 1));
            left -= count;
            f = model::percentage<NativeExtended>(count, n);
        }
        ASSERT_EQ(model::sum_left_to_right<SoftExtended>(frequencies),
                  model::sum_left_to_right<NativeExtended>(frequencies))
            << "case " << i;
    }
}

TEST_F(AgainstNative, RoundingToInt32) {
    std::vector<SoftExtended> values;
    for (std::int32_t k = -4000; k <= 4000; ++k) {
        // Halves are exact in binary, so every odd k is a true tie; most of the tenths below are
        // not exact and fall to one side.
        values.push_back(SoftExtended(k) / SoftExtended(2));
        values.push_back(SoftExtended(k) / SoftExtended(10));
    }
    for (int i = 0; i < 20000; ++i) {
        // Exponents from -100 to -1 put the leading bit between 2^-37 and 2^62, which covers
        // values that round to 0, values inside the int32 range and values that must clamp.
        const auto e = static_cast<std::int32_t>(random() % 100) - 100;
        values.push_back(SoftExtended::from_parts(random() % 2, mantissa(), e));
    }
    for (const SoftExtended& v : values) {
        EXPECT_EQ(v.round_to_int32(), model::round_half_even(to_long_double(v)))
            << static_cast<double>(to_long_double(v));
    }
}

}  // namespace
