// A run of drops on every core, with the same result as model::run_drops: the run's draws are
// split into pieces, each started where it falls in the generator's sequence, and the counts
// added up. The frequencies are worked out once from the final counts, which is what the last
// of the per-drop computations leaves.
#pragma once

#include <cstdint>
#include <functional>

#include "model/generator.h"
#include "model/simulation.h"

namespace galton_sim {

// Called now and then from the calling thread while a run goes on: drops done, out of `drops`.
using ProgressReport = std::function<void(std::uint64_t done, std::uint64_t drops)>;

// What model::run_drops(s, generator, drops) leaves in the counts, frequencies, sum, results
// and generator, with `threads` threads (at least 1).
void run_drops_parallel(model::Simulation& s, model::Generator& generator, std::int32_t drops,
                        int threads, const ProgressReport& progress = {});

}  // namespace galton_sim
