/*
 * Turns the argument vector into a checked Options value, or throws a UsageError holding one
 * French line. CLI11 splits the arguments and counts the options; numbers arrive as text and are
 * converted here by platform::StrToInt. Unknown and repeated options are refused first, then help
 * or version returns early, and the values are checked last, in a fixed order, so the first
 * problem met is the one reported. With --figure the file system is touched too, by creating and
 * removing a probe file.
 */
#include "tools/options.h"

#include <stdlib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "analysis/figure.h"
#include "platform/numbers.h"

namespace galton_sim {

// The header's extern declaration gives this const pointer external linkage; without it the name
// would stay private to this file. The limits and defaults quoted are plain text, so a change to
// those parse applies has to be repeated here.
const char* const help_text =
    "usage : galton-sim --height E --drops N [--runs K] [--stats [--simulations B]]\n"
    "                   [--format text|csv|json] [--decimal-comma]\n"
    "                   [--figure FICHIER.svg|FICHIER.png] [--threads T]\n"
    "  Lâche N billes de la hauteur E et écrit, pour chacune des K séries, les effectifs et\n"
    "  les fréquences des dix cases, leur somme et les résultats arrondis.\n"
    "options :\n"
    "  --height E          hauteur du lâcher, de 1 à 9\n"
    "  --drops N           nombre de lâchés de chaque série, au moins 1\n"
    "  --runs K            nombre de séries à la suite, comme dans une même session (défaut 1)\n"
    "  --stats             moyenne, écart-type, loi binomiale et test du khi-deux de chaque\n"
    "                      série\n"
    "  --simulations B     tirages du p simulé quand un effectif théorique est sous 5,\n"
    "                      au moins 1000 (défaut 100000)\n"
    "  --format F          text (défaut), csv ou json\n"
    "  --decimal-comma     en CSV, champs séparés par « ; » et virgule décimale\n"
    "  --figure FICHIER    histogramme de la dernière série en SVG ou PNG, selon l'extension\n"
    "  --threads T         nombre de fils de calcul (défaut : un par cœur)\n"
    "  --help              affiche cette aide\n"
    "  --version           affiche la version\n"
    "Les nombres s'écrivent comme dans les champs du programme : des espaces, un signe, puis\n"
    "des chiffres décimaux, ou hexadécimaux après $, x, X, 0x ou 0X (« $10 » vaut 16).\n"
    "Chaque option ne se donne qu'une fois.\n"
    "Le JSON garde des clés sans accents : \"runs\" est la liste des séries, \"run\" le\n"
    "numéro de chacune.\n"
    "Au-delà de 2^32 / E lâchés en tout, toutes séries comptées, le générateur répète ses\n"
    "tirages : un avertissement le dit sur la sortie d'erreur.\n"
    "Codes de retour : 0 fait ; 1 sortie ou figure impossible à écrire ; 2 ligne de commande\n"
    "incorrecte, rien n'est calculé.\n";

namespace {

// Puts the option's name in front of a conversion failure and rethrows it as UsageError, the type
// parse announces to its callers.
std::int32_t read_int(const std::string& option, const std::string& text) {
    try {
        return platform::StrToInt(text);
    } catch (const platform::EConvertError& error) {
        throw UsageError{option + " : " + error.Message()};
    }
}

// The option's value, at least `least`.
std::int32_t read_at_least(const std::string& option, const std::string& text, std::int32_t least,
                           const std::string& what) {
    const std::int32_t value = read_int(option, text);
    if (value < least) {
        throw UsageError{option + " : " + what + ", pas " + platform::IntToStr(value)};
    }
    return value;
}

// hardware_concurrency may return 0 when the number of cores is unknown, and a run needs one
// thread. The cap of 1024 concerns this default; an explicit --threads has a minimum but no cap.
std::int32_t default_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<std::int32_t>(std::min(cores, 1024u));
}

// The folder must exist and take a new file: found out now rather than after the runs.
void check_figure_folder(const std::string& path) {
    if (analysis::figure_format(path).empty()) {
        throw UsageError{"--figure : le nom du fichier doit finir par .svg ou .png"};
    }
    std::error_code error;
    // A bare name such as h.svg has an empty parent path, so it is made absolute first and its
    // folder becomes the current one. The error_code overloads do not throw on a file system
    // error, and a failed is_directory counts as false.
    const std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
    if (!std::filesystem::is_directory(folder, error)) {
        throw UsageError{"--figure : pas de dossier '" + folder.string() + "'"};
    }
    if (std::filesystem::is_directory(path, error)) {
        throw UsageError{"--figure : '" + path + "' est un dossier"};
    }
    // Tried with a file of its own, as the figure's temporary file will be made: rights alone do
    // not tell, since root passes them everywhere and /proc takes no file whatever they say.
    std::string probe = (folder / ".galton-sim-XXXXXX").string();
    // mkstemp overwrites the six X in place, hence the writable string; unlink later needs the
    // name it leaves there.
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        // Saved before the message is built, since allocating strings may change errno.
        const int error = errno;
        // The folder is there: a file in it is what cannot be.
        throw UsageError{"--figure : impossible d'écrire dans le dossier '" + folder.string() +
                         "' : " +
                         (error == ENOENT ? std::string("il n'accepte pas de nouveau fichier")
                                          : analysis::error_cause(error))};
    }
    // Being able to create the file was the whole question: the empty probe goes at once, so a
    // command refused later leaves nothing behind.
    close(fd);
    unlink(probe.c_str());
}

}  // namespace

Options parse(int argc, const char* const* argv) {
    Options options;
    CLI::App app("galton-sim");
    // With no argument this removes CLI11's built-in help flag, which leaves --help free to be an
    // ordinary flag filling options.help.
    app.set_help_flag();
    app.allow_windows_style_options(false);
    // With TakeLast a repeated option does not make CLI11 throw, while count() still tells how
    // often it was given, for the check further down. Options inherit this default when they are
    // added, so it has to be set before them.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string height, drops, runs, format, threads, simulations;
    const std::vector<CLI::Option*> all = {
        app.add_flag("--help", options.help),
        app.add_flag("--version", options.version),
        app.add_option("--height", height),
        app.add_option("--drops", drops),
        app.add_option("--runs", runs),
        app.add_flag("--stats", options.stats),
        app.add_option("--simulations", simulations),
        app.add_option("--format", format),
        app.add_flag("--decimal-comma", options.decimal_comma),
        app.add_option("--figure", options.figure),
        app.add_option("--threads", threads),
    };
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch& error) {
        // CLI11 names the option before a colon.
        const std::string what = error.what();
        // A text starting with "--height:" becomes "--height : valeur manquante"; without a colon,
        // find gives npos and the whole text is kept.
        throw UsageError{what.substr(0, what.find(':')) + " : valeur manquante"};
    } catch (const CLI::ParseError& error) {
        throw UsageError{error.what()};
    }
    if (const std::vector<std::string> extra = app.remaining(); !extra.empty()) {
        throw UsageError{
            (extra.front().rfind('-', 0) == 0 ? "option inconnue '" : "argument en trop '") +
            extra.front() + "'"};
    }
    for (const CLI::Option* option : all) {
        if (option->count() > 1) {
            throw UsageError{option->get_name() + " : donnée plusieurs fois"};
        }
    }
    // Neither flag needs --height or --drops, and no value is checked with them, but unknown or
    // repeated options have already been refused.
    if (options.help || options.version) {
        return options;
    }
    const auto given = [&](const char* name) { return app.count(name) > 0; };
    if (!given("--height") || !given("--drops")) {
        throw UsageError{"--height et --drops sont obligatoires"};
    }
    options.height = read_int("--height", height);
    if (options.height < 1 || options.height > 9) {
        throw UsageError{"--height : de 1 à 9, pas " + platform::IntToStr(options.height)};
    }
    options.drops = read_at_least("--drops", drops, 1, "au moins 1");
    // Zero runs is accepted here; --figure refuses it further down, having no last run to draw.
    if (given("--runs")) {
        options.runs = read_at_least("--runs", runs, 0, "jamais négatif");
    }
    if (given("--simulations")) {
        if (!options.stats) {
            throw UsageError{"--simulations : ne sert qu'avec --stats"};
        }
        options.simulations =
            read_at_least("--simulations", simulations, analysis::min_simulations, "au moins 1000");
    }
    if (given("--format")) {
        if (format == "text") {
            options.format = Format::text;
        } else if (format == "csv") {
            options.format = Format::csv;
        } else if (format == "json") {
            options.format = Format::json;
        } else {
            throw UsageError{"--format : '" + format + "' n'est ni text, ni csv, ni json"};
        }
    }
    // Tested once the format is settled, so the order of the two options on the command line does
    // not matter.
    if (options.decimal_comma && options.format != Format::csv) {
        throw UsageError{"--decimal-comma : ne sert qu'avec --format csv"};
    }
    options.threads = default_threads();
    if (given("--threads")) {
        options.threads = read_at_least("--threads", threads, 1, "au moins 1");
    }
    if (given("--figure")) {
        check_figure_folder(options.figure);
        if (options.runs == 0) {
            throw UsageError{"--figure : demande au moins une série"};
        }
    }
    return options;
}

}  // namespace galton_sim
