// The state of the simulation and the operations of the drop model: board geometry, the ball's
// movement, the statistics of a run. No Qt, no platform: plain integer and real arithmetic.
#pragma once

#include <array>
#include <cstdint>

#include "model/generator.h"

namespace model {

// The data fields of the main window, with their names and types, in declaration order.
// All zero on creation.
struct Simulation {
    std::int32_t largeur_planche = 0;
    std::int32_t hauteur_planche = 0;
    std::int32_t pas_x = 0;
    std::int32_t pas_y = 0;
    std::int32_t largeur_histo = 0;
    std::int32_t hauteur_histo = 0;
    std::int32_t largeur_barre = 0;
    std::int32_t nombre_laches = 0;
    std::array<std::int32_t, 12> resultats{};
    bool arret = false;
    std::int32_t duree_lache = 0;
    std::int32_t sens = 0;
    std::int32_t deplacement = 0;
    std::int32_t rayon = 0;
    std::int32_t x_bille = 0;
    std::int32_t y_bille = 0;
    std::int32_t hauteur_lache = 0;
    std::array<std::int32_t, 10> effectifs{};
    double somme = 0.0;
    std::array<double, 10> frequences{};

    // Board geometry.
    void mesurer_zones(std::int32_t board_width, std::int32_t board_height,
                       std::int32_t histo_width, std::int32_t histo_height);
    void position_depart(std::int32_t hauteur);
    void avancer_bille(std::int32_t direction);

    // Drop statistics. tirer_sens draws from the program's one generator unless given another.
    // Inline: it runs once per step, and a call costs as much as the draw itself.
    void tirer_sens(Generator& generator = program_generator()) {
        sens = 2 * static_cast<std::int32_t>(generator.draw(2)) - 1;
        // Wraps as two's complement rather than overflow.
        deplacement = static_cast<std::int32_t>(static_cast<std::uint32_t>(deplacement) +
                                                static_cast<std::uint32_t>(sens));
    }
    void classer_lache() { classer_lache(hauteur_lache); }
    // The same for a drop made from height `e`, whatever the field holds now.
    void classer_lache(std::int32_t e);
    void calculer_frequences(std::int32_t n);
    void figer_resultats();
    void remettre_a_zero();
};

// Corners of the disc (peg or ball) centred on (x, y): bottom-left first, then top-right.
struct Corners {
    std::int32_t x1, y1, x2, y2;
    friend bool operator==(const Corners&, const Corners&) = default;
};
Corners disc_box(const Simulation& s, std::int32_t x, std::int32_t y);

// The bar of bin k for a percentage v: its top is round(hauteur_histo - v), halves to even.
Corners bar_rect(const Simulation& s, int k, double v);
Corners bar_rect(const Simulation& s, int k, std::int32_t v);

// Centre of peg j (1 = leftmost) of row i (1 = lowest).
std::int32_t peg_x(const Simulation& s, int i, int j);
std::int32_t peg_y(const Simulation& s, int i);

}  // namespace model
