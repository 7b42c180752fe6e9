#include "analysis/figure_layout.h"

#include <algorithm>
#include <cmath>

#include "analysis/wording.h"

namespace analysis {

namespace {

constexpr int figure_width = 1000;
constexpr int figure_height = 640;

// Inside the axes.
constexpr double plot_left = 100, plot_top = 60, plot_width = 860, plot_height = 400;
constexpr double plot_right = plot_left + plot_width, plot_bottom = plot_top + plot_height;

constexpr Colour white{255, 255, 255};
constexpr Colour black{0, 0, 0};
constexpr Colour grid_colour{220, 220, 220};
constexpr Colour bar_colour{70, 120, 190};
// Dark, on a white outline: it stays plain on the bars once printed in grey.
constexpr Colour law_colour{120, 20, 20};

constexpr int text_pixels = 16;

// The law's mark at height y, from x0 to x1.
void law_mark(std::vector<Shape>& shapes, double x0, double x1, double y) {
    shapes.push_back(Line{x0, y, x1, y, 8, white, true});
    shapes.push_back(Line{x0, y, x1, y, 4, law_colour, true});
}

void text(std::vector<Shape>& shapes, std::string s, Box box, Text::Align align,
          int pixels = text_pixels, bool bold = false) {
    shapes.push_back(Text{std::move(s), box, align, pixels, bold, black, false});
}

std::string probability_text(double p) {
    const std::string text = probability(p, ",");
    return text[0] == '<' ? " " + text : " = " + text;
}

// The result of the test: with few drops, the simulated p, which is the one to read.
std::string caption(const Statistics& st) {
    const std::string line =
        "khi2 = " + significant(st.khi2, ",") + " ; ddl = " + std::to_string(st.ddl) + " ; ";
    if (!st.simule) {
        return line + "p" + probability_text(st.p);
    }
    return line + "p simulé" + probability_text(st.simule->p) + " (" +
           grouped(st.simule->simulations) + " tirages)";
}

// Why the simulated p is the one shown, and the chi-square law's p that it replaces.
std::string warning(const Statistics& st) {
    const double fewest = st.simule->effectif_theorique_min;
    return "Peu de lâchés : la plus petite case n'attend que " +
           counted(significant(fewest, ","), fewest, "bille") +
           " ; c'est le p simulé qui compte, la loi du khi2 (p" + probability_text(st.p) +
           ") n'est pas fiable ici.";
}

}  // namespace

std::string drops_text(std::int32_t drops) {
    return grouped(drops) + (drops == 1 ? " lâché" : " lâchés");
}

FigureLayout figure_layout(const FigureData& data) {
    FigureLayout figure;
    figure.width = figure_width;
    figure.height = figure_height;
    figure.background = white;
    const std::string e = std::to_string(data.height);
    figure.title = "Planche de Galton : hauteur " + e + ", " + drops_text(data.drops);
    figure.description =
        "Histogramme des fréquences observées des dix cases, en pourcentage, et loi binomiale "
        "B(" +
        e + " ; 1/2) marquée sur chaque case.";
    if (data.stats) figure.description += " " + caption(*data.stats) + ".";

    std::vector<Shape>& shapes = figure.shapes;
    const std::array<double, 10> law = binomial_percentages(data.height);

    // The percent axis goes up in fives to 50, in tens beyond: the law's top is at least 24.6.
    double top = 0;
    for (std::size_t k = 0; k < data.frequences.size(); ++k) {
        top = std::max({top, data.frequences[k], law[k]});
    }
    const int step = top <= 50 ? 5 : 10;
    const int top_tick = std::max(step, static_cast<int>(std::ceil(top / step)) * step);
    const auto y_of = [&](double percent) {
        return plot_bottom - percent / top_tick * plot_height;
    };
    const double slot = plot_width / 10;

    for (int v = 0; v <= top_tick; v += step) {
        const double y = y_of(v);
        shapes.push_back(Line{plot_left, y, plot_right, y, 1, grid_colour});
        text(shapes, std::to_string(v), {plot_left - 70, y - 10, 60, 20}, Text::Align::right);
    }

    // Bars, and the law's mark over each bin it reaches, narrower than the bar so that a bar as
    // low as its mark still shows on either side of it.
    for (int k = 0; k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double left = plot_left + k * slot;
        const double y = y_of(data.frequences[i]);
        shapes.push_back(
            FilledBox{{left + slot * 0.15, y, slot * 0.7, plot_bottom - y}, bar_colour});
        text(shapes, std::to_string(k), {left, plot_bottom + 6, slot, 22}, Text::Align::centre);
        if (k <= data.height) {
            law_mark(shapes, left + slot * 0.3, left + slot * 0.7, y_of(law[i]));
        }
    }

    // Axes and their names.
    shapes.push_back(Line{plot_left, plot_bottom, plot_right, plot_bottom, 2, black});
    shapes.push_back(Line{plot_left, plot_bottom, plot_left, plot_top, 2, black});
    text(shapes, "case", {plot_left, plot_bottom + 30, plot_width, 24}, Text::Align::centre);
    shapes.push_back(Text{"fréquence (%)",
                          {30 - 12, plot_top, 24, plot_height},
                          Text::Align::centre,
                          text_pixels,
                          false,
                          black,
                          true});

    // Legend, and the test of fit when there is one.
    const double legend_y = plot_bottom + 78;
    shapes.push_back(FilledBox{{plot_left, legend_y - 8, 30, 16}, bar_colour});
    text(shapes, "fréquences observées", {plot_left + 40, legend_y - 12, 250, 24},
         Text::Align::left);
    law_mark(shapes, plot_left + 300, plot_left + 330, legend_y);
    text(shapes, "loi binomiale B(" + e + " ; 1/2)", {plot_left + 340, legend_y - 12, 400, 24},
         Text::Align::left);
    if (data.stats) {
        text(shapes, caption(*data.stats), {plot_left, legend_y + 22, plot_width, 24},
             Text::Align::left);
        if (data.stats->simule) {
            text(shapes, warning(*data.stats), {plot_left, legend_y + 46, plot_width, 20},
                 Text::Align::left, 13);
        }
    }

    text(shapes, figure.title, {0, 10, figure_width, 40}, Text::Align::centre, 22, true);
    return figure;
}

}  // namespace analysis
