// A long run: --drops (default one million) of height 9 at pause 0 in one tir. The resident
// memory after the first thousand drops and after the run must stay within 1 MiB of each other:
// a run keeps nothing per drop.

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <exception>

#include "bench_window.h"

int main(int argc, char** argv) try {
    const long long drops = bench::option(argc, argv, "drops", 1000000);
    constexpr int kHeight = 9, kEarly = 1000;
    bench::WindowBench b(argc, argv);
    const std::string platform = b.platform_name();

    // A zero timer fires at every pause; the pause after drop 1000 ends its count of pauses.
    std::int64_t early_kib = 0;
    std::string early_counter;
    int pauses = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (++pauses < 1 + kEarly * (kHeight + 1)) return;  // the first is before the run
        early_kib = bench::resident_kib();
        early_counter = b.form().Edit7.Text();
        probe.stop();
    });
    probe.start();
    const auto start = std::chrono::steady_clock::now();
    b.run_seconds(kHeight, static_cast<int>(drops), 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t end_kib = bench::resident_kib();

    std::printf("platform %s: %lld drops of height %d at 0 ms in %.1f s (%.2f us per step)\n",
                platform.c_str(), drops, kHeight, seconds,
                seconds / static_cast<double>(drops * (kHeight + 1)) * 1e6);
    std::printf("resident memory after %s drops %lld KiB, after the run %lld KiB\n",
                early_counter.c_str(), static_cast<long long>(early_kib),
                static_cast<long long>(end_kib));
    std::printf("long_run_%s: growth %.3f MiB (target 1.00)\n", platform.c_str(),
                static_cast<double>(end_kib - early_kib) / 1024.0);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "long_run_bench: %s\n", e.what());
    return 1;
}
