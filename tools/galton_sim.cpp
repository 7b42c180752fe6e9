// galton-sim: runs of drops of the Galton board model, printed as text, CSV or JSON, with the
// binomial law beside them and a figure of the last run.
// The runs share the program's one generator, so each continues the sequence of the one before,
// as successive runs in the window do.

#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "analysis/figure.h"
#include "analysis/statistics.h"
#include "model/generator.h"
#include "model/simulation.h"
#include "platform/numbers.h"
#include "tools/options.h"
#include "tools/output.h"
#include "tools/parallel_drops.h"

namespace {

// A line on the terminal while a run takes more than a second; nothing when stderr is not one.
class Progress {
  public:
    explicit Progress(std::int32_t run) : run_(run), start_(Clock::now()) {}
    ~Progress() {
        if (shown_) {
            std::fprintf(stderr, "\r\033[K");
        }
    }

    void operator()(std::uint64_t done, std::uint64_t drops) {
        if (!on_terminal() || Clock::now() - start_ < std::chrono::seconds(1)) {
            return;
        }
        std::fprintf(stderr, "\rgalton-sim : run %d, %llu %% des lachés", run_,
                     static_cast<unsigned long long>(done * 100 / drops));
        std::fflush(stderr);
        shown_ = true;
    }

  private:
    using Clock = std::chrono::steady_clock;
    static bool on_terminal() {
        static const bool terminal = isatty(STDERR_FILENO) == 1;
        return terminal;
    }
    std::int32_t run_;
    Clock::time_point start_;
    bool shown_ = false;
};

// Fonts and painting need a QGuiApplication. The figure never opens a window, so the headless
// platform does, unless the user chose another.
void ensure_application() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The tool says what went wrong itself; Qt's notes about the session would only be noise.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "galton-sim: %s\n", qPrintable(text));
        }
    });
    static int argc = 1;
    static char name[] = "galton-sim";
    static char* argv[] = {name, nullptr};
    static const std::unique_ptr<QGuiApplication> application =
        std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    galton_sim::Options options;
    try {
        options = galton_sim::parse(argc, argv);
    } catch (const galton_sim::UsageError& error) {
        std::cerr << "galton-sim: " << error.message << " (try --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << galton_sim::help_text;
        return 0;
    }
    if (options.version) {
        std::cout << "galton-sim " << GALTON_VERSION << '\n';
        return 0;
    }
    const auto output = galton_sim::make_output(options.format, std::cout, options.height,
                                                options.drops, options.stats);
    galton_sim::RunResult result;
    for (std::int64_t run = 1; run <= options.runs; ++run) {
        result.number = static_cast<std::int32_t>(run);
        result.s.hauteur_lache = options.height;
        Progress progress(result.number);
        galton_sim::run_drops_parallel(result.s, model::program_generator(), options.drops,
                                       options.threads, std::ref(progress));
        if (options.stats) {
            result.stats = analysis::statistics(options.height, result.s.effectifs, options.drops);
        }
        output->run(result);
    }
    output->end();
    if (!options.figure.empty()) {
        ensure_application();
        const std::string cause = analysis::write_figure(
            options.figure, {options.height, options.drops, result.s.frequences, result.stats});
        if (!cause.empty()) {
            std::cerr << "galton-sim: --figure: cannot write '" << options.figure << "': " << cause
                      << '\n';
            return 1;
        }
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
