/*
 * Checks the conversions between numbers and text by comparing StrToInt, IntToStr and FloatToStr
 * with exact expected results, held mainly in tables that loops walk through. Texts that StrToInt
 * must refuse are checked against NotAnInteger, which rebuilds the message from the input, and a
 * separate test pins that message to literal text. The conversions also check each other: integers
 * go out through IntToStr and back through StrToInt, and whole values must read the same from
 * FloatToStr as from IntToStr. Frequency supplies doubles whose last bits depend on extended
 * precision. The tests share only constants, and the one that switches the C locale restores it
 * before its checks.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::EConvertError;
using platform::FloatToStr;
using platform::IntToStr;
using platform::StrToInt;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// A million characters each, to show that length alone decides nothing: leading spaces and zeros
// are skipped however many there are, while a million ones overflow and must be rejected.
const std::string kMegabyte(1'000'000, '1');
const std::string kMegabyteOfSpaces(1'000'000, ' ');
const std::string kMegabyteOfZeros(1'000'000, '0');

std::string NotAnInteger(const std::string& text) {
    // The text goes in whole and unescaped, so a NUL inside it or a million characters must come
    // back in the message too.
    return "'" + text + "' n'est pas une valeur entière correcte";
}

// --- StrToInt -------------------------------------------------------------------------------

struct Accepted {
    std::string text;
    std::int32_t expected;
};

TEST(StrToInt, ReadsWellFormedTexts) {
    // Hexadecimal digits give a 32-bit pattern, which a minus then negates modulo 2^32: $FFFFFFFF
    // is -1, so -$FFFFFFFF is 1, and -$80000000 stays at kMin. Decimal texts must fit the signed
    // range instead. Leading zeros do not count towards either limit.
    const std::vector<Accepted> cases = {
        {"0", 0},
        {"7", 7},
        {"1000", 1000},
        {"-1", -1},
        {"+25", 25},
        {"-0", 0},
        {"007", 7},
        {"   42", 42},
        {"  -9", -9},
        {"2147483647", kMax},
        {"-2147483648", kMin},
        {"+2147483647", kMax},
        {"0002147483647", kMax},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", kMax},
        {"$80000000", kMin},
        {"-$80000000", kMin},
        {"-$7FFFFFFF", -kMax},
        {"-$FFFFFFFF", 1},
        {"0x00000000FF", 255},
        {"$0", 0},
        {"$00000000000", 0},
        {"x1f", 31},
        {"X1F", 31},
        {"0X1f", 31},
        {"0xaBcDeF", 0xABCDEF},
        {"+$10", 16},
        {"-x10", -16},
        {"  $A", 10},
        {kMegabyteOfSpaces + "7", 7},
        {kMegabyteOfZeros + "42", 42},
        {"$" + kMegabyteOfZeros + "FF", 255},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters because some texts are a million long and would flood the failure
        // output.
        SCOPED_TRACE(c.text.substr(0, 40));
        // Caught case by case, so that one rejected text is reported and the rest of the table
        // still runs.
        try {
            EXPECT_EQ(StrToInt(c.text), c.expected);
        } catch (const EConvertError& e) {
            ADD_FAILURE() << "rejected: " << e.Message().substr(0, 80);
        }
    }
}

TEST(StrToInt, RejectsMalformedTextsWithTheWholeTextInTheMessage) {
    // Only spaces may come before the number, and nothing may follow it: a tab, a trailing space
    // or a newline is refused, as is a space after the sign or prefix. The numeric limits are
    // tested one step outside: 2147483648 is kMax + 1, and $100000000 is 2^32, the first value to
    // need 33 bits. The explicit length in the "1\0" case keeps the NUL as a second character.
    const std::vector<std::string> texts = {
        "",
        " ",
        "   ",
        "12 ",
        " 12 ",
        "\t12",
        "12\n",
        "-",
        "+",
        "--1",
        "+-1",
        "-+1",
        "- 1",
        "+ 1",
        "$",
        "x",
        "0x",
        "-$",
        "$ 1",
        "$-1",
        "0x-1",
        "1.5",
        "1,5",
        "1e3",
        "12a",
        "a12",
        "abc",
        "$G",
        "$1G",
        "0x0x1",
        "$$1",
        "1 2",
        "2147483648",
        "-2147483649",
        "+2147483648",
        "99999999999999999999",
        "-99999999999999999999",
        "$100000000",
        "-$100000000",
        "0x123456789",
        std::string("1\0", 2),
        kMegabyte,
        kMegabyteOfSpaces,
        "-" + kMegabyte,
        "$" + kMegabyte,
        kMegabyteOfSpaces + "1 ",
        kMegabyteOfZeros + "x",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        try {
            const std::int32_t value = StrToInt(text);
            ADD_FAILURE() << "accepted as " << value;
        } catch (const EConvertError& e) {
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings in full on a
            // mismatch.
            EXPECT_TRUE(e.Message() == NotAnInteger(text)) << e.Message().substr(0, 80);
            // This comparison stops at the first NUL, so for "1\0" only the line above covers the
            // rest of the message.
            EXPECT_STREQ(e.what(), e.Message().c_str());
        }
    }
}

TEST(StrToInt, MessageIsTheExactFrenchText) {
    // Written out rather than built with NotAnInteger, so a mistake in that helper cannot hide
    // here. The escape \xA8 ends where it should only because the r after it is no hexadecimal
    // digit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc", "'abc' n'est pas une valeur entière correcte"},
        {"", "'' n'est pas une valeur entière correcte"},
        {" 12 ", "' 12 ' n'est pas une valeur entière correcte"},
        // The accent is UTF-8: e-grave is C3 A8.
        {"x", "'x' n'est pas une valeur enti\xC3\xA8re correcte"},
    };
    for (const auto& [text, message] : cases) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted: '" << text << "'";
        } catch (const platform::Exception& e) {
            // Caught as the base class, which also shows that a handler for platform::Exception
            // receives conversion errors.
            EXPECT_EQ(e.Message(), message);
        }
    }
}

// --- IntToStr -------------------------------------------------------------------------------

TEST(IntToStr, WritesPlainDecimal) {
    // kMin is the delicate value: its magnitude, 2147483648, does not fit in an int32, so its
    // digits cannot be had by simply negating it.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {0, "0"},          {25, "25"},
        {-1, "-1"},        {1000, "1000"},
        {kMax, "2147483647"}, {kMin, "-2147483648"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(IntToStr(value), text);
}

TEST(IntToStr, ReadsBackThroughStrToInt) {
    for (const std::int32_t value : {0, 1, -1, 9, 10, -10, 123456789, kMax, kMin, kMin + 1})
        EXPECT_EQ(StrToInt(IntToStr(value)), value);
}

// --- FloatToStr -----------------------------------------------------------------------------

// A bin's frequency as the program computes it: quotient and product each rounded in x87
// extended precision, then stored as a double.
double Frequency(std::int32_t count, std::int32_t drops) {
    // Stops the build where long double has another precision, since the last digits expected
    // below would then no longer be certain.
    static_assert(std::numeric_limits<long double>::digits == 64,
                  "the frequencies are defined in 80-bit extended precision");
    volatile long double c = count;  // keeps the arithmetic at run time, in long double
    volatile long double n = drops;
    // drops must not be zero, or the result is an infinity or a NaN.
    const long double q = c / n;
    const long double p = q * 100.0L;
    return static_cast<double>(p);
}

struct Written {
    double value;
    std::string expected;
};

TEST(FloatToStr, GeneralFormWith15Digits) {
    // Values from 0.0001 up to but not including 1E15 are written plainly, others with an exponent
    // that has no plus sign or padding. Trailing zeros are dropped, and negative zero loses its
    // sign. The form is chosen after rounding to 15 digits: 999999999999999.9 becomes 1E15, while
    // 999999999999999.4 stays plain.
    const std::vector<Written> cases = {
        {0.0, "0"},
        {-0.0, "0"},
        {25.0, "25"},
        {100.0, "100"},
        {-100.0, "-100"},
        {6.5, "6.5"},
        {-6.5, "-6.5"},
        {0.05, "0.05"},
        {0.001, "0.001"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-5, "1E-5"},
        {1.234e-5, "1.234E-5"},
        {-1e-5, "-1E-5"},
        {1e15, "1E15"},
        {1e16, "1E16"},
        {1e20, "1E20"},
        {1.5e300, "1.5E300"},
        {-1.5e300, "-1.5E300"},
        {1e-300, "1E-300"},
        {123456789012345.0, "123456789012345"},
        {-123456789012345.0, "-123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {12345.678901234567, "12345.6789012346"},
        {0.1 + 0.2, "0.3"},
        {100.0 / 3.0, "33.3333333333333"},
        {33.333333333333336, "33.3333333333333"},
        {66.66666666666667, "66.6666666666667"},
        {std::nextafter(100.0, 200.0), "100"},
        {std::nextafter(100.0, 0.0), "100"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        // A carry through every digit adds one before the point, and may change the form.
        {999999999999999.9, "1E15"},
        {999999999999999.4, "999999999999999"},
        {std::nextafter(10.0, 0.0), "10"},
        {std::nextafter(1.0, 0.0), "1"},
        {-std::nextafter(1.0, 0.0), "-1"},
        {9.999999999999995e-5, "0.0001"},
        {9.999999999999999e-6, "1E-5"},
        {0.99999999999999, "0.99999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value, "."), c.expected);
    }
}

// The exact values are 5.0279329608938549967 and 8.4942084942084949972: a single rounding to
// 15 digits would end them in 5 and 49; rounding to 18 digits first makes the 16th digit a 5.
TEST(FloatToStr, FrequenciesRoundTwice) {
    // For 9 of 179, 18 digits give 5.02793296089385500, and the 5 now in 16th place rounds the end
    // up to 86. For 22 of 259, 8.49420849420849500 becomes 8.49420849420850, whose last zero is
    // dropped, leaving 14 digits.
    const std::vector<Written> cases = {
        {Frequency(9, 179), "5.02793296089386"},
        {Frequency(22, 259), "8.4942084942085"},
        {Frequency(2, 1000), "0.2"},
        {Frequency(1, 3), "33.3333333333333"},
        {Frequency(65, 1000), "6.5"},
        {Frequency(3, 3), "100"},
        {Frequency(0, 7), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value, "."), c.expected);
    }
    // Pins the helper itself to an exact double, apart from any formatting.
    EXPECT_EQ(Frequency(1, 3), 33.333333333333336);
}

TEST(FloatToStr, InsertsTheSeparatorVerbatim) {
    const std::vector<std::pair<std::string, std::string>> separators = {
        {",", ","}, {"\xD9\xAB", "\xD9\xAB"}  // U+066B, the Arabic decimal separator
    };
    // The two-byte separator shows that it is a string, not one character. The last two checks
    // have no fractional digits, so no separator may appear, even before an exponent.
    for (const auto& [sep, s] : separators) {
        EXPECT_EQ(FloatToStr(0.05, sep), "0" + s + "05");
        EXPECT_EQ(FloatToStr(-6.5, sep), "-6" + s + "5");
        EXPECT_EQ(FloatToStr(1.5e300, sep), "1" + s + "5E300");
        EXPECT_EQ(FloatToStr(1e-5, sep), "1E-5");
        EXPECT_EQ(FloatToStr(100.0, sep), "100");
    }
}

TEST(FloatToStr, IntegersGiveTheirPlainDigits) {
    // An int32 has at most ten digits, within the 15 kept, so nothing is rounded and no exponent
    // appears.
    for (const std::int32_t value : {0, 1, -1, 10, 25, 100, -100, 1000000, 2000000000, kMax, kMin})
        EXPECT_EQ(FloatToStr(value, ","), IntToStr(value));
}

TEST(FloatToStr, InfinityAndNaN) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FloatToStr(inf, "."), "INF");
    EXPECT_EQ(FloatToStr(-inf, "."), "-INF");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN(), "."), "NAN");
}

// Qt sets the C locale from the user's settings; the texts must not follow it.
TEST(FloatToStr, IgnoresTheCLocale) {
    // With a null name, setlocale only reports the current locale. The name is copied because
    // later calls may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* set = nullptr;
    // The spelling of a locale's name varies between systems. The first one that is installed
    // takes effect at once; a failed attempt changes nothing, so the skip below has nothing to
    // restore.
    for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "de_DE.utf8"})
        if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
    if (set == nullptr) GTEST_SKIP() << "no locale with a comma separator installed";
    // Both texts are made while the comma locale is active and checked only after the saved one is
    // back, so a failed check cannot leave it set for later tests.
    const std::string half = FloatToStr(0.5, ".");
    const std::string big = FloatToStr(1.5e300, ".");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(half, "0.5");
    EXPECT_EQ(big, "1.5E300");
}

}  // namespace
