#include "app/results.h"

#include <cmath>

#include "analysis/figure.h"
#include "platform/numbers.h"

using platform::FloatToStr;
using platform::IntToStr;

namespace {

// A value rounded for a sentence: `decimals` places, trailing zeros dropped.
std::string rounded(double value, int decimals, std::string_view separator) {
    const double scale = std::pow(10.0, decimals);
    return FloatToStr(std::round(value * scale) / scale, separator);
}

// A probability as a share of series, "83 %", "1,2 %", "moins de 0,1 %".
std::string share_text(double p, std::string_view separator) {
    const double percent = p * 100;
    if (percent >= 10) return rounded(percent, 0, separator) + " %";
    if (percent >= 0.05) return rounded(percent, 1, separator) + " %";
    return "moins de " + FloatToStr(0.1, separator) + " %";
}

// What a p says about the board, in one clause.
std::string verdict(double p) { return p < 0.05 ? "c'est surprenant" : "rien d'étonnant"; }

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

bool has_law(const RunResults& r) {
    return !r.mixed_heights && r.height >= 1 && r.height <= 9 && r.drops >= 1;
}

Table results_table(const RunResults& r, const analysis::Statistics* stats,
                    std::string_view separator) {
    const auto real = [&](double v) { return FloatToStr(v, separator); };
    Table t;
    t.push_back({"case", "effectif", "fréquence (%)"});
    if (stats) t[0].push_back("loi binomiale (%)");
    double law_sum = 0;
    for (std::size_t k = 0; k < 10; ++k) {
        std::vector<std::string> row{IntToStr(static_cast<std::int32_t>(k)),
                                     IntToStr(r.effectifs[k]), real(r.frequences[k])};
        if (stats) {
            row.push_back(real(stats->theorie_frequences[k]));
            law_sum += stats->theorie_frequences[k];
        }
        t.push_back(std::move(row));
    }
    std::vector<std::string> sum_row{"somme", IntToStr(r.drops), real(r.somme)};
    if (stats) sum_row.push_back(real(law_sum));
    t.push_back(std::move(sum_row));

    t.push_back({"hauteur", r.mixed_heights ? "changée pendant la série" : IntToStr(r.height)});
    t.push_back({"lâchés", IntToStr(r.drops)});
    if (!stats) return t;
    const analysis::Statistics& st = *stats;
    t.push_back({"moyenne", real(st.moyenne)});
    t.push_back({"écart-type", real(st.ecart_type)});
    t.push_back({"moyenne théorique", real(st.theorie_moyenne)});
    t.push_back({"écart-type théorique", real(st.theorie_ecart_type)});
    t.push_back({"khi2", real(st.khi2)});
    t.push_back({"ddl", IntToStr(st.ddl)});
    t.push_back({"p", real(st.p)});
    if (st.simule) {
        t.push_back(
            {"attention : effectif théorique minimal", real(st.simule->effectif_theorique_min)});
        t.push_back({"p simulé", real(st.simule->p), "tirages", IntToStr(st.simule->simulations)});
    }
    return t;
}

std::string tab_separated(const Table& table) {
    std::string out;
    for (const auto& row : table) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out += '\t';
            out += row[i];
        }
        out += '\n';
    }
    return out;
}

std::string html_table(const Table& table) {
    std::string out = "<html><head><meta charset=\"utf-8\"></head><body><table>\n";
    for (std::size_t r = 0; r < table.size(); ++r) {
        const char* cell = r == 0 ? "th" : "td";
        out += "<tr>";
        for (const std::string& text : table[r])
            out += std::string("<") + cell + ">" + escaped(text) + "</" + cell + ">";
        out += "</tr>\n";
    }
    out += "</table></body></html>\n";
    return out;
}

std::vector<Explained> explain(const RunResults& r, const analysis::Statistics& st,
                               std::string_view sep) {
    const auto real = [&](double v) { return FloatToStr(v, sep); };
    const std::string drops = analysis::drops_text(r.drops);
    // Two standard errors of the mean: the mean of a fair board stays within them 95 times in 100.
    const bool mean_close = std::abs(st.moyenne - st.theorie_moyenne) <=
                            2 * st.theorie_ecart_type / std::sqrt(static_cast<double>(r.drops));
    std::vector<Explained> lines;
    lines.push_back({"Moyenne observée", real(st.moyenne),
                     mean_close
                         ? "La moyenne observée (" + rounded(st.moyenne, 2, sep) +
                               ") est proche de la moyenne théorique " + real(st.theorie_moyenne) +
                               " : en moyenne, la bille tombe au milieu."
                         : "La moyenne observée (" + rounded(st.moyenne, 2, sep) +
                               ") s'écarte de la moyenne théorique " + real(st.theorie_moyenne) +
                               " plus que le hasard ne le fait d'habitude avec " + drops + "."});
    lines.push_back({"Moyenne théorique", real(st.theorie_moyenne),
                     "C'est la moitié de la hauteur : à chaque rangée, la bille a autant de "
                     "chance d'aller à droite qu'à gauche."});
    lines.push_back({"Écart-type observé", real(st.ecart_type),
                     "L'écart-type (" + rounded(st.ecart_type, 2, sep) +
                         ") dit de combien de cases les billes s'étalent, en général, autour de "
                         "la moyenne."});
    lines.push_back({"Écart-type théorique", real(st.theorie_ecart_type),
                     "C'est l'étalement que prévoit la loi binomiale pour cette hauteur."});
    lines.push_back({"Khi2", real(st.khi2),
                     "Le khi2 (" + rounded(st.khi2, 2, sep) +
                         ") additionne, case par case, l'écart entre les effectifs observés et "
                         "ceux que prévoit la loi : plus il est grand, plus la série s'en "
                         "éloigne."});
    lines.push_back({"Degrés de liberté", IntToStr(st.ddl),
                     IntToStr(st.ddl + 1) + " cases possibles (de 0 à " + IntToStr(r.height) +
                         "), moins une, car leur total est le nombre de lâchés."});
    if (!st.simule) {
        lines.push_back({"p", real(st.p),
                         "Sur une planche équilibrée, un écart au moins aussi grand arrive dans " +
                             share_text(st.p, sep) + " des séries : " + verdict(st.p) + "."});
        return lines;
    }
    const analysis::SimulatedP& sim = *st.simule;
    lines.push_back({"p", real(st.p),
                     "D'après la loi du khi2, un écart au moins aussi grand arriverait dans " +
                         share_text(st.p, sep) +
                         " des séries, mais avec si peu de lâchés ce calcul n'est pas fiable."});
    lines.push_back({"Effectif théorique minimal", real(sim.effectif_theorique_min),
                     "Attention : avec seulement " + drops +
                         ", certaines cases attendent moins de 5 billes (" +
                         rounded(sim.effectif_theorique_min, 2, sep) +
                         " au moins) : c'est le p simulé qui compte."});
    lines.push_back({"p simulé (" + IntToStr(sim.simulations) + " tirages)", real(sim.p),
                     "Sur " + IntToStr(sim.simulations) + " séries de " + drops +
                         " tirées au hasard sur une planche équilibrée, " + share_text(sim.p, sep) +
                         " s'écartent au moins autant : " + verdict(sim.p) + "."});
    return lines;
}

std::string default_figure_name(const RunResults& r, std::string_view extension) {
    return "planche-hauteur-" + IntToStr(r.height) + "-" + IntToStr(r.drops) + "-laches." +
           std::string(extension);
}
