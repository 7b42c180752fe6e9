#include "tools/options.h"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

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

[[noreturn]] void name_too_long(const std::string& path) {
    throw UsageError{"--figure : '" + path + "' : " + analysis::error_cause(ENAMETOOLONG)};
}

// Made and removed with the signals that end a program held back: one that comes in between
// is acted upon once the file is gone, and leaves nothing in the user's folder.
int try_new_file(std::string& name_template) {
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        sigaddset(&ending, signal);
    }
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int fd = mkstemp(name_template.data());
    const int error = errno;
    if (fd >= 0) {
        close(fd);
        unlink(name_template.c_str());
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return fd >= 0 ? 0 : error;
}

// A name as long as the one the figure will have in its folder: its own for a new file; for an
// older one replaced, that of its temporary file, a dot and six characters longer (QSaveFile).
std::string probe_template(const std::string& path) {
    const std::size_t name_start = path.rfind('/') + 1;  // 0 when there is no '/'
    std::error_code error;
    const std::size_t length =
        path.size() - name_start + (std::filesystem::exists(path, error) ? 7 : 0);
    std::string name = ".galton-sim-";
    name.resize(std::max<std::size_t>(length, 7) - 6, '-');
    return path.substr(0, name_start) + name + "XXXXXX";
}

// The folder must exist and take the figure: found out now rather than after the runs.
void check_figure_folder(const std::string& path) {
    if (analysis::figure_format(path).empty()) {
        throw UsageError{"--figure : le nom du fichier doit finir par .svg ou .png"};
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
    if (!std::filesystem::is_directory(folder, error)) {
        if (error.value() == ENAMETOOLONG) {
            name_too_long(path);
        }
        throw UsageError{"--figure : pas de dossier '" + folder.string() + "'"};
    }
    if (std::filesystem::is_directory(path, error)) {
        throw UsageError{"--figure : '" + path + "' est un dossier"};
    }
    // Tried with a file of its own: rights alone do not tell, since root passes them everywhere
    // and /proc takes no file whatever they say; nor do they tell a name too long for the
    // folder's file system, or a path too long for the system.
    std::string probe = probe_template(path);
    if (const int cause = try_new_file(probe); cause != 0) {
        if (cause == ENAMETOOLONG) {
            name_too_long(path);
        }
        // The folder is there: a file in it is what cannot be.
        throw UsageError{"--figure : impossible d'écrire dans le dossier '" + folder.string() +
                         "' : " +
                         (cause == ENOENT ? std::string("il n'accepte pas de nouveau fichier")
                                          : analysis::error_cause(cause))};
    }
}

// CLI11 would read "--stats=0" as the flag turned off, answer "--stats=x" in English, and give
// "--height=" the next word as its value: a flag is given alone, and "=" is followed by a value.
// Looked at before CLI11 reads the line; what follows "--" is no option.
void check_equal_signs(int argc, const char* const* argv, const std::vector<CLI::Option*>& flags,
                       const std::vector<CLI::Option*>& options) {
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view word = argv[i];
        for (const CLI::Option* flag : flags) {
            if (word.starts_with(flag->get_name() + "=")) {
                throw UsageError{flag->get_name() + " : ne prend pas de valeur"};
            }
        }
        for (const CLI::Option* option : options) {
            if (word == option->get_name() + "=") {
                throw UsageError{option->get_name() + " : valeur manquante"};
            }
        }
    }
}

}  // namespace

Options parse(int argc, const char* const* argv) {
    Options options;
    CLI::App app("galton-sim");
    app.set_help_flag();
    app.allow_windows_style_options(false);
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string height, drops, runs, format, threads, simulations;
    const std::vector<CLI::Option*> flags = {
        app.add_flag("--help", options.help),
        app.add_flag("--version", options.version),
        app.add_flag("--stats", options.stats),
        app.add_flag("--decimal-comma", options.decimal_comma),
    };
    const std::vector<CLI::Option*> with_value = {
        app.add_option("--height", height),   app.add_option("--drops", drops),
        app.add_option("--runs", runs),       app.add_option("--simulations", simulations),
        app.add_option("--format", format),   app.add_option("--figure", options.figure),
        app.add_option("--threads", threads),
    };
    app.allow_extras();
    check_equal_signs(argc, argv, flags, with_value);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch& error) {
        // CLI11 names the option before a colon.
        const std::string what = error.what();
        throw UsageError{what.substr(0, what.find(':')) + " : valeur manquante"};
    } catch (const CLI::ParseError&) {
        // Its English would be out of place; no other failure of its is known to come here.
        throw UsageError{"ligne de commande illisible"};
    }
    if (const std::vector<std::string> extra = app.remaining(); !extra.empty()) {
        throw UsageError{
            (extra.front().rfind('-', 0) == 0 ? "option inconnue '" : "argument en trop '") +
            extra.front() + "'"};
    }
    for (const auto* group : {&flags, &with_value}) {
        for (const CLI::Option* option : *group) {
            if (option->count() > 1) {
                throw UsageError{option->get_name() + " : donnée plusieurs fois"};
            }
        }
    }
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
