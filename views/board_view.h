// The board: lime background, the red triangle of pegs, the blue ball and its erasing.
#pragma once

#include "model/simulation.h"
#include "platform/canvas.h"

namespace views {

// The background alone; its frame takes the pen colour as last left on this canvas.
void dessiner_fond_planche(platform::TCanvas& canvas, const model::Simulation& s);
// The 45 pegs, leaving x_bille, y_bille on the last one (row 9).
void dessiner_pions(platform::TCanvas& canvas, model::Simulation& s);
// Both, in that order.
void dessiner_planche(platform::TCanvas& canvas, model::Simulation& s);

void dessiner_bille(platform::TCanvas& canvas, const model::Simulation& s, platform::TColor couleur);
void effacer_bille(platform::TCanvas& canvas, const model::Simulation& s);

}  // namespace views
