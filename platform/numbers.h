// Number texts: reading integers typed in fields, writing integers and reals.
// No Qt: the model's command-line tool and the fuzzers use it too.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace platform {

// Base of the errors the platform reports in its error box.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A text that is not an integer.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Reads a signed 32-bit integer: leading spaces, one optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing after. Hexadecimal values are
// 32-bit patterns of at most 8 significant digits. Throws EConvertError with the whole text.
std::int32_t StrToInt(std::string_view text);

// Plain decimal digits, "-" before a negative value.
std::string IntToStr(std::int32_t value);

// General format with 15 significant digits (see numbers.cpp for the two-stage rounding).
// `decimal_separator` is inserted as it stands (one character, UTF-8).
// Infinities and NaN give "INF", "-INF" and "NAN".
std::string FloatToStr(double value, std::string_view decimal_separator);

}  // namespace platform
