/*
 * Draws and clears the histogram's bars and fills the boxes that show its values. The bars go
 * through draw_bars, which uses the pen and brush already set on the canvas. Clearing means
 * painting in lime, the background colour.
 */
#include "views/histogram_view.h"

#include "platform/numbers.h"

namespace views {

using platform::clLime;

void effacer_histogramme(platform::TCanvas& canvas, const model::Simulation& s) {
    canvas.Brush.Color = clLime;
    canvas.Rectangle(0, 0, s.largeur_histo, s.hauteur_histo);
}

namespace {

template <typename Values>
void draw_bars(platform::TCanvas& canvas, const model::Simulation& s, const Values& valeurs) {
    for (int k = 0; k < 10; ++k) {
        const model::Corners c = model::bar_rect(s, k, valeurs[k]);
        canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
    }
}

}  // namespace

// Sets the brush alone: the outlines keep the current pen, which is lime after effacer_barres.
void dessiner_barres(platform::TCanvas& canvas, const model::Simulation& s,
                     const std::array<double, 10>& valeurs, platform::TColor couleur) {
    canvas.Brush.Color = couleur;
    draw_bars(canvas, s, valeurs);
}

void dessiner_barres(platform::TCanvas& canvas, const model::Simulation& s,
                     const std::array<std::int32_t, 10>& valeurs, platform::TColor couleur) {
    canvas.Brush.Color = couleur;
    draw_bars(canvas, s, valeurs);
}

// Paints over the bars computed from s.frequences, so it must run before those values change. The
// pen is lime too, or the outlines would remain.
void effacer_barres(platform::TCanvas& canvas, const model::Simulation& s) {
    canvas.Brush.Color = clLime;
    canvas.Pen.Color = clLime;
    draw_bars(canvas, s, s.frequences);
}

void afficher_frequences(const OutputBoxes& boxes, const std::array<double, 10>& valeurs,
                         double total, std::string_view decimal_separator) {
    for (int k = 0; k < 10; ++k)
        boxes[k]->SetText(platform::FloatToStr(valeurs[k], decimal_separator));
    // Box 10 follows the ten bins and holds the total.
    boxes[10]->SetText(platform::FloatToStr(total, decimal_separator));
}

// Shows 0 rather than an empty text, in the total's box as well.
void effacer_frequences(const OutputBoxes& boxes) {
    for (platform::TEdit* box : boxes) box->SetText(platform::IntToStr(0));
}

}  // namespace views
