#include "model/run.h"

namespace model {

void drop_one(Simulation& s, Generator& generator, std::int32_t n) {
    s.deplacement = 0;
    for (std::int32_t step = 0; step < s.hauteur_lache; ++step) {
        s.tirer_sens(generator);
    }
    s.classer_lache();
    s.calculer_frequences(n);
}

void run_drops(Simulation& s, Generator& generator, std::int32_t drops) {
    s.remettre_a_zero();
    // A wider counter, so that drops == INT32_MAX ends without overflow.
    for (std::int64_t n = 1; n <= drops; ++n) {
        drop_one(s, generator, static_cast<std::int32_t>(n));
    }
    s.figer_resultats();
}

}  // namespace model
