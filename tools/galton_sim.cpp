// galton-sim: runs of drops of the Galton board model, printed as text.
//   galton-sim --height E --drops N [--runs K]
// The runs share the program's one generator, so each continues the sequence of the one before,
// as successive runs in the window do.

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "model/generator.h"
#include "model/run.h"
#include "model/simulation.h"
#include "platform/numbers.h"

namespace {

constexpr std::string_view usage =
    "usage: galton-sim --height E --drops N [--runs K]\n"
    "       galton-sim --help | --version\n"
    "  Drops N balls from height E (rows, meant to be 1 to 9) and prints the counts,\n"
    "  frequencies, their sum and the rounded results of each of K runs (default 1).\n";

struct Options {
    std::int32_t height = 0;
    std::int32_t drops = 0;
    std::int32_t runs = 1;
};

struct UsageError {
    std::string message;
};

std::int32_t read_int(std::string_view option, std::string_view text) {
    try {
        return platform::StrToInt(text);
    } catch (const platform::EConvertError& error) {
        throw UsageError{std::string(option) + ": " + error.Message()};
    }
}

// Returns no options when --help was asked for.
std::optional<Options> parse(int argc, char** argv) {
    Options options;
    bool have_height = false;
    bool have_drops = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help") {
            return std::nullopt;
        }
        if (option != "--height" && option != "--drops" && option != "--runs") {
            throw UsageError{"unknown option '" + std::string(option) + "'"};
        }
        if (i + 1 == argc) {
            throw UsageError{std::string(option) + ": missing value"};
        }
        const std::int32_t value = read_int(option, argv[++i]);
        if (option == "--height") {
            options.height = value;
            have_height = true;
        } else if (option == "--drops") {
            options.drops = value;
            have_drops = true;
        } else {
            if (value < 0) {
                throw UsageError{"--runs: must not be negative"};
            }
            options.runs = value;
        }
    }
    if (!have_height || !have_drops) {
        throw UsageError{"--height and --drops are required"};
    }
    return options;
}

template <class Values, class Format>
void print_line(std::string_view name, const Values& values, Format format) {
    std::cout << name;
    for (const auto& value : values) {
        std::cout << ' ' << format(value);
    }
    std::cout << '\n';
}

std::string real_text(double value) { return platform::FloatToStr(value, "."); }

void print_run(std::int32_t number, const model::Simulation& s) {
    std::cout << "run " << platform::IntToStr(number) << '\n';
    print_line("effectifs", s.effectifs, platform::IntToStr);
    print_line("frequences", s.frequences, real_text);
    std::cout << "somme " << real_text(s.somme) << '\n';
    print_line("resultats", s.resultats, platform::IntToStr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "galton-sim " GALTON_VERSION "\n";
        return 0;
    }
    std::optional<Options> options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "galton-sim: " << error.message << " (try --help)\n";
        return 2;
    }
    if (!options) {
        std::cout << usage;
        return 0;
    }
    model::Simulation s;
    for (std::int64_t run = 1; run <= options->runs; ++run) {
        s.hauteur_lache = options->height;
        s.frequences.fill(0.0);
        model::run_drops(s, model::program_generator(), options->drops);
        print_run(static_cast<std::int32_t>(run), s);
    }
    return 0;
}
