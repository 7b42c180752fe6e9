// Start-up: the time from process start to the first completed repaint of the main window, and
// the peak memory by then, against an empty Qt window built the same way. Each probe is started
// --runs times (default 15), in turn; medians. The clock starts just before the probe is
// spawned and stops at the time the probe prints. The time's floor is the empty window with a
// focused text field and a line in each of the main window's three font sizes (an empty window
// never starts the font system, and the three sizes are the window's design); the memory's floor
// is that window with one line of text. The one-line window, the bare empty window and the empty
// window with the icon tell where the rest goes.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_window.h"

extern char** environ;

namespace {

struct Start {
    double seconds;
    long peak_kib;
    std::string platform;
};

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

Start start_once(const std::string& probe, const char* option = nullptr) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char> path(probe.begin(), probe.end()), extra;
    path.push_back('\0');
    std::vector<char*> argv{path.data()};
    if (option) {
        extra.assign(option, option + std::strlen(option) + 1);
        argv.push_back(extra.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const long long spawned = monotonic_ns();
    const int failed = posix_spawn(&pid, path.data(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) throw std::runtime_error("cannot start " + probe);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long painted = 0;
    long peak = 0;
    char platform[64] = "";
    const size_t line = text.find("first_paint_ns ");
    if (line == std::string::npos ||
        std::sscanf(text.c_str() + line, "first_paint_ns %lld peak_kib %ld platform %63s",
                    &painted, &peak, platform) != 3)
        throw std::runtime_error(probe + " printed no first paint: " + text);
    return {static_cast<double>(painted - spawned) / 1e9, peak, platform};
}

struct Figures {
    std::vector<double> seconds, peak_kib;
    void add(const Start& s) {
        seconds.push_back(s.seconds);
        peak_kib.push_back(static_cast<double>(s.peak_kib));
    }
    double ms() const { return bench::median(seconds) * 1e3; }
    double kib() const { return bench::median(peak_kib); }
};

}  // namespace

int main(int argc, char** argv) try {
    const int runs = static_cast<int>(bench::option(argc, argv, "runs", 15));
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string form = here / "startup_probe_form", empty = here / "startup_probe_empty";
    start_once(form);  // the first start of each fills the file caches
    start_once(empty);
    Figures ours, bare, text, fonts, icon;
    std::string platform;
    for (int r = 0; r < runs; ++r) {
        const Start f = start_once(form);
        ours.add(f);
        bare.add(start_once(empty));
        text.add(start_once(empty, "--text"));
        fonts.add(start_once(empty, "--fonts"));
        icon.add(start_once(empty, "--icon"));
        platform = f.platform;
    }
    std::printf("platform %s, %d starts of each, medians\n", platform.c_str(), runs);
    std::printf(
        "start-up: main window first painted after %.1f ms, peak memory %.0f KiB; empty "
        "window %.1f ms, %.0f KiB\n",
        ours.ms(), ours.kib(), bare.ms(), bare.kib());
    std::printf(
        "  floor: the empty window with a line of text and a focused field %.1f ms, %.0f KiB; "
        "with a line in each of the main window's font sizes too %.1f ms, %.0f KiB\n",
        text.ms(), text.kib(), fonts.ms(), fonts.kib());
    std::printf("  the empty window with the icon %.1f ms, %.0f KiB\n", icon.ms(), icon.kib());
    // The window's three font sizes are part of its design: the target is against the floor that
    // starts them too. The one-label floor and the empty window are for information.
    bench::print_ratio("startup_time_vs_fonts_floor_" + platform, ours.ms() / fonts.ms(), 1.10);
    bench::print_ratio("startup_memory_" + platform, ours.kib() / text.kib(), 1.10);
    std::printf("startup_time_vs_text_floor_%s: %.3f times\n", platform.c_str(),
                ours.ms() / text.ms());
    std::printf("startup_time_vs_empty_window_%s: %.3f times\n", platform.c_str(),
                ours.ms() / bare.ms());
    std::printf("startup_memory_vs_empty_window_%s: %.3f times\n", platform.c_str(),
                ours.kib() / bare.kib());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "startup_bench: %s\n", e.what());
    return 1;
}
