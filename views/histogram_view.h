// The histogram: ten bars, one pixel per percent, and the eleven output boxes under it.
#pragma once

#include <array>
#include <string_view>

#include "model/simulation.h"
#include "platform/canvas.h"
#include "platform/controls.h"

namespace views {

// The boxes of bins 0 to 9, then the sum.
using OutputBoxes = std::array<platform::TEdit*, 11>;

void effacer_histogramme(platform::TCanvas& canvas, const model::Simulation& s);

// The pen is not set: the bars take the outline colour last left on this canvas.
void dessiner_barres(platform::TCanvas& canvas, const model::Simulation& s,
                     const std::array<double, 10>& valeurs, platform::TColor couleur);
void dessiner_barres(platform::TCanvas& canvas, const model::Simulation& s,
                     const std::array<std::int32_t, 10>& valeurs, platform::TColor couleur);

// Paints over the bars of the current frequencies, outline included.
void effacer_barres(platform::TCanvas& canvas, const model::Simulation& s);

void afficher_frequences(const OutputBoxes& boxes, const std::array<double, 10>& valeurs,
                         double total, std::string_view decimal_separator);

// Writes "0" into the eleven boxes.
void effacer_frequences(const OutputBoxes& boxes);

}  // namespace views
