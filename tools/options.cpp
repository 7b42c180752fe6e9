#include "tools/options.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <thread>

#include "analysis/figure.h"
#include "platform/numbers.h"

namespace galton_sim {

const char* const help_text =
    "usage: galton-sim --height E --drops N [--runs K] [--stats] [--format text|csv|json]\n"
    "                  [--figure FICHIER.svg|FICHIER.png] [--threads T]\n"
    "  Drops N balls from height E (rows, meant to be 1 to 9) and prints the counts,\n"
    "  frequencies, their sum and the rounded results of each of K runs (default 1).\n"
    "options:\n"
    "  --height E          hauteur du laché (1 à 9)\n"
    "  --drops N           nombre de lachés de chaque run\n"
    "  --runs K            nombre de runs à la suite, comme dans une même session (défaut 1)\n"
    "  --stats             moyenne, écart-type, loi binomiale et test du khi-deux de chaque run\n"
    "  --format F          text (défaut), csv ou json\n"
    "  --figure FICHIER    histogramme du dernier run en SVG ou PNG, selon l'extension\n"
    "  --threads T         nombre de fils de calcul (défaut : un par cœur)\n"
    "  --help              affiche cette aide\n"
    "  --version           affiche la version\n";

namespace {

std::int32_t read_int(const std::string& option, const std::string& text) {
    try {
        return platform::StrToInt(text);
    } catch (const platform::EConvertError& error) {
        throw UsageError{option + ": " + error.Message()};
    }
}

std::int32_t default_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<std::int32_t>(std::min(cores, 1024u));
}

}  // namespace

Options parse(int argc, const char* const* argv) {
    Options options;
    CLI::App app("galton-sim");
    app.set_help_flag();
    app.allow_windows_style_options(false);
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string height, drops, runs, format, threads;
    app.add_flag("--help", options.help);
    app.add_flag("--version", options.version);
    app.add_option("--height", height);
    app.add_option("--drops", drops);
    app.add_option("--runs", runs);
    app.add_flag("--stats", options.stats);
    app.add_option("--format", format);
    app.add_option("--figure", options.figure);
    app.add_option("--threads", threads);
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch& error) {
        // CLI11 names the option before a colon.
        const std::string what = error.what();
        throw UsageError{what.substr(0, what.find(':')) + ": missing value"};
    } catch (const CLI::ParseError& error) {
        throw UsageError{error.what()};
    }
    if (const std::vector<std::string> extra = app.remaining(); !extra.empty()) {
        throw UsageError{
            (extra.front().rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") +
            extra.front() + "'"};
    }
    if (options.help || options.version) {
        return options;
    }
    const auto given = [&](const char* name) { return app.count(name) > 0; };
    if (!given("--height") || !given("--drops")) {
        throw UsageError{"--height and --drops are required"};
    }
    options.height = read_int("--height", height);
    options.drops = read_int("--drops", drops);
    if (given("--runs")) {
        options.runs = read_int("--runs", runs);
        if (options.runs < 0) {
            throw UsageError{"--runs: must not be negative"};
        }
    }
    if (given("--format")) {
        if (format == "text") {
            options.format = Format::text;
        } else if (format == "csv") {
            options.format = Format::csv;
        } else if (format == "json") {
            options.format = Format::json;
        } else {
            throw UsageError{"--format: '" + format + "' is not text, csv or json"};
        }
    }
    options.threads = default_threads();
    if (given("--threads")) {
        options.threads = read_int("--threads", threads);
        if (options.threads < 1) {
            throw UsageError{"--threads: must be at least 1"};
        }
    }
    if (options.stats && (options.height < 1 || options.height > 9 || options.drops < 1)) {
        throw UsageError{"--stats: needs a height from 1 to 9 and at least one drop"};
    }
    if (given("--figure")) {
        if (analysis::figure_format(options.figure).empty()) {
            throw UsageError{"--figure: the file name must end in .svg or .png"};
        }
        const std::filesystem::path folder =
            std::filesystem::absolute(options.figure).parent_path();
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            throw UsageError{"--figure: no folder '" + folder.string() + "'"};
        }
        if (options.runs == 0) {
            throw UsageError{"--figure: needs at least one run"};
        }
    }
    return options;
}

}  // namespace galton_sim
