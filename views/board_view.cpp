/*
 * Draws the board and the ball on a canvas, from the sizes and position held in the simulation.
 * The pegs use x_bille and y_bille as working coordinates, so the ball's position must be set
 * again after they are drawn. Pen and brush colours carry over from one call to the next.
 */
#include "views/board_view.h"

namespace views {

using platform::clLime;
using platform::clRed;

void dessiner_fond_planche(platform::TCanvas& canvas, const model::Simulation& s) {
    canvas.Brush.Color = clLime;
    canvas.Rectangle(0, 0, s.largeur_planche, s.hauteur_planche);
}

void dessiner_pions(platform::TCanvas& canvas, model::Simulation& s) {
    for (int i = 1; i <= 9; ++i) {
        s.y_bille = model::peg_y(s, i);
        for (int j = 1; j <= 10 - i; ++j) {
            s.x_bille = model::peg_x(s, i, j);
            canvas.Pen.Color = clRed;
            canvas.Brush.Color = clRed;
            const model::Corners c = model::disc_box(s, s.x_bille, s.y_bille);
            canvas.Ellipse(c.x1, c.y1, c.x2, c.y2);
        }
    }
}

void dessiner_planche(platform::TCanvas& canvas, model::Simulation& s) {
    // The filled background would cover the pegs if it came second.
    dessiner_fond_planche(canvas, s);
    dessiner_pions(canvas, s);
}

void dessiner_bille(platform::TCanvas& canvas, const model::Simulation& s,
                    platform::TColor couleur) {
    canvas.Pen.Color = couleur;
    canvas.Brush.Color = couleur;
    const model::Corners c = model::disc_box(s, s.x_bille, s.y_bille);
    canvas.Ellipse(c.x1, c.y1, c.x2, c.y2);
}

// Paints at the current x_bille, y_bille, so it has to be called before they change.
void effacer_bille(platform::TCanvas& canvas, const model::Simulation& s) {
    dessiner_bille(canvas, s, clLime);
}

}  // namespace views
