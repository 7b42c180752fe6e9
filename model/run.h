// A run of drops without drawing or pauses: the sequence of model operations that the window's
// run performs, shared by the command-line tool, the benchmark and the tests.
#pragma once

#include <cstdint>

#include "model/generator.h"
#include "model/simulation.h"

namespace model {

// Drop number n (1 for the first) of a run: deplacement := 0, one tirer_sens per step
// (hauteur_lache steps, none when it is 0 or less), classer_lache, calculer_frequences(n).
void drop_one(Simulation& s, Generator& generator, std::int32_t n);

// remettre_a_zero, then drops 1 to `drops` (none when 0 or less), then figer_resultats.
void run_drops(Simulation& s, Generator& generator, std::int32_t drops);

}  // namespace model
