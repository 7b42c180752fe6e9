#include "model/simulation.h"

#include <cmath>

#include "model/extended.h"

namespace model {

namespace {

// Signed 32-bit arithmetic that wraps as two's complement, done in uint32_t so that extreme
// sizes and heights never reach signed overflow.
std::int32_t wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t u(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::int32_t add(std::int32_t a, std::int32_t b) { return wrap(u(a) + u(b)); }
std::int32_t sub(std::int32_t a, std::int32_t b) { return wrap(u(a) - u(b)); }
std::int32_t mul(std::int32_t a, std::int32_t b) { return wrap(u(a) * u(b)); }

// size / 10 as an extended real, rounded halves to even: 25 -> 2, 35 -> 4.
std::int32_t tenth(std::int32_t size) { return (Extended(size) / Extended(10)).round_to_int32(); }

// pas_x div 2, truncated toward zero; INT32_MIN / 2 is well defined.
std::int32_t half_step(const Simulation& s) { return s.pas_x / 2; }

}  // namespace

void Simulation::mesurer_zones(std::int32_t board_width, std::int32_t board_height,
                               std::int32_t histo_width, std::int32_t histo_height) {
    largeur_planche = board_width;
    hauteur_planche = board_height;
    pas_x = tenth(largeur_planche);
    pas_y = tenth(hauteur_planche);
    rayon = 8;
    largeur_histo = histo_width;
    hauteur_histo = histo_height;
    largeur_barre = tenth(largeur_histo);
}

void Simulation::position_depart(std::int32_t hauteur) {
    // The ball starts straight above peg 1 of row `hauteur`, its centre two radii higher. With
    // pas_x = 50 and hauteur = 9, x is 8 * 25 + 50 = 250.
    x_bille = add(mul(sub(hauteur, 1), half_step(*this)), pas_x);
    y_bille = sub(sub(hauteur_planche, mul(hauteur, pas_y)), mul(2, rayon));
}

void Simulation::avancer_bille(std::int32_t direction) {
    // y grows downward, so a step down adds pas_y. An odd pas_x loses its half pixel here as in
    // peg_x, which keeps ball and pegs aligned.
    y_bille = add(y_bille, pas_y);
    x_bille = add(x_bille, mul(half_step(*this), direction));
}

void Simulation::classer_lache(std::int32_t e) {
    const std::int32_t d = deplacement;
    // Only the displacements of row e: -e, -e + 2, ..., e.
    if (e < 1 || e > 9 || d < -e || d > e || (d + e) % 2 != 0) {
        return;
    }
    // (d + e) / 2 is the number of steps to the right: e = 9 and d = -3 give bin 3. The test above
    // keeps it within 0 to 9.
    std::int32_t& count = effectifs[static_cast<std::size_t>((d + e) / 2)];
    count = add(count, 1);
}

void Simulation::calculer_frequences(std::int32_t n) {
    for (std::size_t k = 0; k < frequences.size(); ++k) {
        frequences[k] = percentage<Extended>(effectifs[k], n);
    }
    somme = sum_left_to_right<Extended>(frequences);
}

void Simulation::figer_resultats() {
    for (std::size_t k = 0; k < frequences.size(); ++k) {
        // Bins 0 to 9 go to places 1 to 10 and the total to 11; place 0 is not written.
        resultats[k + 1] = round_half_even(frequences[k]);
    }
    resultats[11] = round_half_even(somme);
}

void Simulation::remettre_a_zero() {
    // resultats keeps its values until the next figer_resultats.
    deplacement = 0;
    effectifs.fill(0);
    frequences.fill(0.0);
    somme = 0.0;
}

Corners disc_box(const Simulation& s, std::int32_t x, std::int32_t y) {
    return {sub(x, s.rayon), add(y, s.rayon), add(x, s.rayon), sub(y, s.rayon)};
}

namespace {

// base - v rounded to the nearest integer, halves to even, as the extended difference rounds.
// A run draws its ten bars at every step, and the page's extended reals are software. Below 2^30
// every half is a double and an extended real, and rounding to nearest keeps a value on its side
// of it: the double difference rounds as the extended one unless it is itself a half.
std::int32_t rounded_difference(std::int32_t base, double v) {
    const double d = static_cast<double>(base) - v;
    if (std::abs(d) < 0x1p30 && d - std::floor(d) != 0.5) return round_half_even(d);
    return (Extended(base) - Extended(v)).round_to_int32();
}

}  // namespace

Corners bar_rect(const Simulation& s, int k, double v) {
    const std::int32_t top = rounded_difference(s.hauteur_histo, v);
    return {mul(k, s.largeur_barre), top, mul(add(k, 1), s.largeur_barre), s.hauteur_histo};
}

Corners bar_rect(const Simulation& s, int k, std::int32_t v) {
    return {mul(k, s.largeur_barre), sub(s.hauteur_histo, v), mul(add(k, 1), s.largeur_barre),
            s.hauteur_histo};
}

std::int32_t peg_x(const Simulation& s, int i, int j) {
    return add(mul(sub(i, 1), half_step(s)), mul(j, s.pas_x));
}

std::int32_t peg_y(const Simulation& s, int i) { return sub(s.hauteur_planche, mul(i, s.pas_y)); }

}  // namespace model
