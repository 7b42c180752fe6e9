// galton-sim: runs of drops of the Galton board model, printed as text, CSV or JSON, with the
// binomial law beside them and a figure of the last run.
// The runs share the program's one generator, so each continues the sequence of the one before,
// as successive runs in the window do.

#include <unistd.h>

#include <QGuiApplication>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "analysis/figure.h"
#include "analysis/statistics.h"
#include "model/generator.h"
#include "model/simulation.h"
#include "platform/numbers.h"
#include "tools/checked_output.h"
#include "tools/options.h"
#include "tools/output.h"
#include "tools/parallel_drops.h"

namespace {

// A line on the terminal once the runs have taken more than a second; nothing when stderr is
// not one. It is cleared before anything else is written, to stdout or stderr.
class Progress {
  public:
    // Looked at as each run begins and ends too, not only during its drops: runs too short to
    // report on would otherwise never show the line, however many of them follow one another.
    void start(std::int32_t run) {
        run_ = run;
        show(0, 1);
    }

    void show(std::uint64_t done, std::uint64_t drops) {
        if (shown_ || Clock::now() - start_ >= std::chrono::seconds(1)) {
            draw(done * 100 / drops);
        }
    }

    // The run is done: 100 %.
    void finish() { show(1, 1); }

    void clear() {
        if (shown_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            shown_ = false;
        }
    }

  private:
    using Clock = std::chrono::steady_clock;

    void draw(std::uint64_t percent) {
        if (!on_terminal()) {
            return;
        }
        std::fprintf(stderr, "\rgalton-sim : série %d, %llu %% des lâchés", run_,
                     static_cast<unsigned long long>(percent));
        std::fflush(stderr);
        shown_ = true;
    }

    static bool on_terminal() {
        static const bool terminal = isatty(STDERR_FILENO) == 1;
        return terminal;
    }

    std::int32_t run_ = 0;
    const Clock::time_point start_ = Clock::now();
    bool shown_ = false;
};

Progress progress;

void say(const std::string& line) {
    progress.clear();
    std::fprintf(stderr, "galton-sim : %s\n", line.c_str());
}

// Status 1 for output that could not be written. A closed pipe is the reader's choice: quietly.
int output_failed(const galton_sim::CheckedOutput& out) {
    if (out.error() != EPIPE) {
        say("écriture impossible sur la sortie standard : " + analysis::error_cause(out.error()));
    }
    return 1;
}

// Fonts and painting need a QGuiApplication. The figure never opens a window, so the headless
// platform does, whatever the session offers: it needs no display and cannot fail for want of one.
void ensure_application() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tool says what went wrong itself; Qt's notes about the session would only be noise.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "galton-sim";
    static char* argv[] = {name, nullptr};
    static const std::unique_ptr<QGuiApplication> application =
        std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    galton_sim::CheckedOutput out(STDOUT_FILENO, [] { progress.clear(); });
    galton_sim::Options options;
    try {
        options = galton_sim::parse(argc, argv);
    } catch (const galton_sim::UsageError& error) {
        say(error.message + " (voir --help)");
        return 2;
    }
    if (options.help || options.version) {
        if (options.help) {
            out << galton_sim::help_text;
        } else {
            out << "galton-sim " << GALTON_VERSION << '\n';
        }
        return out.send() ? 0 : output_failed(out);
    }

    // The runs continue one another's draws: the first that goes past the generator's period,
    // counting the drops of the runs before it, and every one after it, replay draws.
    const std::int64_t repeats_after = analysis::drops_before_repeat(options.height);
    const std::int64_t all_drops = std::int64_t{options.drops} * options.runs;
    const std::int64_t first_repeating_run =
        all_drops > repeats_after ? repeats_after / options.drops + 1 : 0;
    // Said as the first run that replays draws begins: a run that is never done cannot.
    std::string repeat_warning = "attention : au-delà de " + std::to_string(repeats_after) +
                                 " lâchés à la hauteur " + platform::IntToStr(options.height) +
                                 ", le générateur répète ses tirages";
    if (first_repeating_run > 1) {
        repeat_warning += " : dès la série " + std::to_string(first_repeating_run) +
                          ", les tirages reprennent ceux des séries d'avant";
    }
    // Lines as they come on a terminal; in blocks otherwise.
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    const auto output = galton_sim::make_output({.format = options.format,
                                                 .height = options.height,
                                                 .drops = options.drops,
                                                 .runs = options.runs,
                                                 .stats = options.stats,
                                                 .decimal_comma = options.decimal_comma,
                                                 .first_repeating_run = first_repeating_run},
                                                out);
    galton_sim::RunResult result;
    for (std::int64_t run = 1; run <= options.runs; ++run) {
        result.number = static_cast<std::int32_t>(run);
        if (run == first_repeating_run) {
            say(repeat_warning);
        }
        result.s.hauteur_lache = options.height;
        progress.start(result.number);
        galton_sim::run_drops_parallel(
            result.s, model::program_generator(), options.drops, options.threads,
            [](std::uint64_t done, std::uint64_t drops) { progress.show(done, drops); });
        progress.finish();
        if (options.stats) {
            result.stats = analysis::statistics(options.height, result.s.effectifs, options.drops,
                                                options.simulations, options.threads);
        }
        output->run(result);
        if (!out || (terminal && !out.send())) {
            return output_failed(out);
        }
    }
    output->end();
    if (!out.send()) {
        return output_failed(out);
    }
    progress.clear();

    // The text is out before the figure is drawn: a figure that fails loses nothing of it.
    if (!options.figure.empty()) {
        ensure_application();
        const std::string cause = analysis::write_figure(
            options.figure, {options.height, options.drops, result.s.frequences, result.stats});
        if (!cause.empty()) {
            say("--figure : écriture impossible de '" + options.figure + "' : " + cause);
            return 1;
        }
    }
    return 0;
}
