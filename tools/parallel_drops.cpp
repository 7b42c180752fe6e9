/*
 * Counts the drops of one run on several threads, then updates the simulation and the generator
 * from the calling thread. Workers take piece numbers from a shared counter, and each adds into
 * its own counts, summed after the join. Since a piece's starting point depends on its number
 * alone, the totals do not depend on the number of threads or on which one takes which piece.
 */
#include "tools/parallel_drops.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "model/streams.h"

namespace galton_sim {

namespace {

// Small enough to share out evenly and report progress, large enough that jumping to a piece's
// start costs nothing beside it.
constexpr std::uint64_t piece_drops = std::uint64_t{1} << 21;

model::DropCounts count_in_parallel(const model::Generator& start, std::int32_t height,
                                    std::uint64_t drops, int threads,
                                    const ProgressReport& progress) {
    const std::uint64_t pieces = (drops + piece_drops - 1) / piece_drops;
    // 5,000,000 drops make 3 pieces, the last of 805,696 drops, so 8 threads are cut to 3 workers.
    // drops must be at least 1: with 0 pieces the bounds of the clamp would be reversed.
    const auto workers = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::max(threads, 1)), 1, pieces));
    std::vector<model::DropCounts> counts(workers, model::DropCounts{});
    std::atomic<std::uint64_t> next_piece{0};
    std::atomic<std::uint64_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = workers;

    const auto work = [&](model::DropCounts& mine) {
        for (std::uint64_t piece; (piece = next_piece.fetch_add(1)) < pieces;) {
            const std::uint64_t first = piece * piece_drops;
            const std::uint64_t size = std::min(piece_drops, drops - first);
            // Each piece works on its own copy of the generator, moved past the draws of the drops
            // before it.
            model::Generator g = start;
            g.jump(model::draws_of(height, first));
            const model::DropCounts part = model::count_drops(g, height, size);
            for (std::size_t k = 0; k < mine.size(); ++k) {
                mine[k] += part[k];
            }
            // Relaxed is enough because this total only feeds progress; the join is what makes the
            // counts visible.
            done.fetch_add(size, std::memory_order_relaxed);
        }
        const std::lock_guard lock(mutex);
        if (--running == 0) {
            finished.notify_one();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        pool.emplace_back(work, std::ref(counts[i]));
    }
    {
        std::unique_lock lock(mutex);
        // Wakes every 100 ms to report. The mutex is held during progress(), so a worker ending
        // meanwhile waits for it to return.
        while (!finished.wait_for(lock, std::chrono::milliseconds(100),
                                  [&] { return running == 0; })) {
            if (progress) {
                progress(done.load(std::memory_order_relaxed), drops);
            }
        }
    }
    for (std::thread& t : pool) {
        t.join();
    }
    model::DropCounts total{};
    for (const model::DropCounts& c : counts) {
        for (std::size_t k = 0; k < total.size(); ++k) {
            total[k] += c[k];
        }
    }
    return total;
}

}  // namespace

void run_drops_parallel(model::Simulation& s, model::Generator& generator, std::int32_t drops,
                        int threads, const ProgressReport& progress) {
    s.remettre_a_zero();
    // With no drops the generator stays where it is.
    if (drops < 1) {
        s.figer_resultats();
        return;
    }
    const auto n = static_cast<std::uint64_t>(drops);
    if (s.hauteur_lache >= 1 && s.hauteur_lache <= 9) {
        const model::DropCounts counts =
            count_in_parallel(generator, s.hauteur_lache, n, threads, progress);
        for (std::size_t k = 0; k < counts.size(); ++k) {
            s.effectifs[k] = static_cast<std::int32_t>(counts[k]);  // at most drops
        }
    }
    // Other heights count nothing, but their draws are made all the same.
    generator.jump(model::draws_of(s.hauteur_lache, n));
    s.calculer_frequences(drops);
    s.figer_resultats();
}

}  // namespace galton_sim
