// StrToInt on texts of 1 KiB, 1 MiB and 8 MiB: each result is checked (the exit code says
// whether all were right) and the time per character is printed, to show it stays flat as the
// text grows. Times are printed, not judged: they depend on the machine and its load.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/numbers.h"

namespace {

struct Case {
    const char* name;
    std::string (*make)(std::size_t size);
    bool valid;
    std::int32_t value;  // when valid
};

const std::vector<Case> kCases = {
    {"leading spaces", [](std::size_t n) { return std::string(n - 1, ' ') + "7"; }, true, 7},
    {"decimal zeros", [](std::size_t n) { return "-" + std::string(n - 2, '0') + "7"; }, true, -7},
    {"hex zeros", [](std::size_t n) { return "$" + std::string(n - 2, '0') + "F"; }, true, 15},
    {"bad last char", [](std::size_t n) { return std::string(n - 1, '0') + " "; }, false, 0},
    {"too many digits", [](std::size_t n) { return std::string(n, '9'); }, false, 0},
};

// True when StrToInt gives the case's result for `text`.
bool Gives(const Case& c, const std::string& text) {
    try {
        const std::int32_t value = platform::StrToInt(text);
        return c.valid && value == c.value;
    } catch (const platform::EConvertError& error) {
        return !c.valid && error.Message().size() > text.size() &&
               error.Message().compare(1, text.size(), text) == 0;
    }
}

}  // namespace

int main() {
    constexpr std::size_t kSizes[] = {std::size_t{1} << 10, std::size_t{1} << 20,
                                      std::size_t{8} << 20};
    constexpr std::size_t kCharsPerCase = std::size_t{16} << 20;  // repeats small texts
    int failures = 0;
    std::printf("%-16s %10s %10s\n", "text", "size", "ns/char");
    for (const Case& c : kCases) {
        for (const std::size_t size : kSizes) {
            const std::string text = c.make(size);
            const std::size_t repeats = kCharsPerCase / size;
            bool right = true;
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < repeats; ++i) right = Gives(c, text) && right;
            const std::chrono::duration<double, std::nano> elapsed =
                std::chrono::steady_clock::now() - start;
            std::printf("%-16s %7zu KiB %10.3f%s\n", c.name, size >> 10,
                        elapsed.count() / static_cast<double>(repeats * size),
                        right ? "" : "  WRONG RESULT");
            if (!right) ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
