/*
 * Turns a finished run and its statistics into text, without keeping any state between calls.
 * results_table formats the numbers into rows of strings, which tab_separated and html_table then
 * only serialise, so both forms of a copy carry the same cells. explain takes the same inputs but
 * writes sentences, choosing their wording from the values. Both expect statistics only for a run
 * that has_law accepts.
 */
#include "app/results.h"

#include <cmath>
#include <cstdint>

#include "analysis/figure_layout.h"
#include "analysis/wording.h"
#include "platform/numbers.h"

using platform::FloatToStr;
using platform::IntToStr;

namespace {

using analysis::counted;
using analysis::percent;
using analysis::significant;

// What a p says about the run, set against the share of series it gives.
std::string verdict(double p) {
    // The bounds are tested from the highest down and belong to the milder wording: 0.05 itself is
    // unsurprising and 0.01 itself is merely surprising. A p of 0.03 fails the first test and
    // stops at the second.
    if (p >= 0.05) return "rien d'étonnant, c'est compatible avec le hasard";
    if (p >= 0.01)
        return "c'est surprenant (moins d'une série sur 20), mais le hasard seul le fait parfois";
    return "c'est très surprenant (moins d'une série sur 100), la série est loin de ce que "
           "prévoit la loi";
}

std::string escaped(const std::string& text) {
    std::string out;
    // One pass over the source text, so the & of an entity just written is not escaped again: <
    // gives &lt; and not &amp;lt;. Bytes of accented letters go through unchanged. Quotes need no
    // entity, as the cells stand between tags and not in attributes.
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
    // A height of at most 9 keeps the possible bins, 0 to the height, within the ten counted. At
    // least one drop is required because explain divides by the number of drops.
    return !r.mixed_heights && r.height >= 1 && r.height <= 9 && r.drops >= 1;
}

Table results_table(const RunResults& r, const analysis::Statistics* stats,
                    std::string_view separator, Digits digits) {
    const auto real = [&](double v) {
        return digits == Digits::all ? FloatToStr(v, separator) : significant(v, separator);
    };
    Table t;
    t.push_back({"case", "effectif", "fréquence (%)"});
    // With statistics, the heading, the bins and the sum gain a fourth cell together; adding it to
    // one of them alone would misalign the columns.
    if (stats) t[0].push_back("loi binomiale (%)");
    double law_sum = 0;
    // The bins take rows 1 to 10 and their sum row 11. StatisticsDialog reads the table by these
    // positions, so a row inserted before the sum would shift what it shows.
    for (std::size_t k = 0; k < 10; ++k) {
        std::vector<std::string> row{IntToStr(static_cast<std::int32_t>(k)),
                                     IntToStr(r.effectifs[k]), real(r.frequences[k])};
        if (stats) {
            row.push_back(real(stats->theorie_frequences[k]));
            // Added before rounding: with three digits, the cells shown may not add up exactly to
            // the sum shown.
            law_sum += stats->theorie_frequences[k];
        }
        t.push_back(std::move(row));
    }
    std::vector<std::string> sum_row{"somme", IntToStr(r.drops), real(r.somme)};
    if (stats) sum_row.push_back(real(law_sum));
    t.push_back(std::move(sum_row));

    // When the height changed during the run, r.height is that of the first drop alone, so words
    // replace the number.
    t.push_back({"hauteur", r.mixed_heights ? "changée pendant la série" : IntToStr(r.height)});
    t.push_back({"lâchés", IntToStr(r.drops)});
    // A run without a law ends here with its counts and frequencies; the rows below read the
    // statistics.
    if (!stats) return t;
    const analysis::Statistics& st = *stats;
    t.push_back({"moyenne", real(st.moyenne)});
    t.push_back({"écart-type", real(st.ecart_type)});
    t.push_back({"moyenne théorique", real(st.theorie_moyenne)});
    t.push_back({"écart-type théorique", real(st.theorie_ecart_type)});
    t.push_back({"khi2", real(st.khi2)});
    t.push_back({"ddl", IntToStr(st.ddl)});
    t.push_back({"p", real(st.p)});
    // Without a simulation the table ends at p. With one, the smallest expected count comes before
    // the simulated p as the reason to prefer it.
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
            // The tab goes before a cell and not after it, so a row has no empty last column.
            // Cells are written as they are and must contain neither tab nor line break.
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
    const auto real = [&](double v) { return significant(v, sep); };
    const std::string drops = analysis::drops_text(r.drops);
    const std::string series = " des séries de " + drops;
    std::vector<Explained> lines;

    // The distance from the exact counts, so that 4.473 is 0.027 from 4.5, not 0.0270000000001.
    const std::int64_t twice_off = [&] {
        // The mean minus half the height is (2 × total − drops × height) / (2 × drops), so the
        // numerator stays an integer. For 1000 drops from height 9 with a total of 4473, it is
        // 8946 − 9000 = −54, and 54 / 2000 gives 0.027. The 64-bit type is needed because drops ×
        // height can exceed 32 bits.
        std::int64_t bins_total = 0;
        for (std::size_t k = 0; k < r.effectifs.size(); ++k)
            bins_total += static_cast<std::int64_t>(k) * r.effectifs[k];
        return 2 * bins_total - static_cast<std::int64_t>(r.drops) * r.height;
    }();
    const double off = static_cast<double>(twice_off < 0 ? -twice_off : twice_off) /
                       (2.0 * static_cast<double>(r.drops));
    const std::string mean = "La moyenne observée (" + real(st.moyenne) + ")";
    const std::string theory = "la moyenne théorique " + real(st.theorie_moyenne);
    std::string mean_sentence;
    // Equality is exact here, as integers are compared: two drops from height 2, landing in bins 0
    // and 2, give 2 × 2 − 2 × 2 = 0. A comparison of doubles would need a tolerance.
    if (twice_off == 0) {
        mean_sentence = mean + " est égale à " + theory + " : c'est compatible avec le hasard.";
    } else {
        mean_sentence = mean + " s'écarte de " + counted(real(off), off, "case") + " de " + theory +
                        ". Sur une planche équilibrée, un écart au moins aussi grand "
                        "arrive dans " +
                        percent(st.p_moyenne, sep) + series + " : " +
                        (st.p_moyenne >= 0.05 ? "c'est compatible avec le hasard."
                                              : "la moyenne est loin de ce que prévoit la loi.");
    }
    lines.push_back({"Moyenne observée", real(st.moyenne), mean_sentence});
    lines.push_back({"Moyenne théorique", real(st.theorie_moyenne),
                     "C'est la moitié de la hauteur : à chaque rangée, la bille a autant de "
                     "chance d'aller à droite qu'à gauche."});
    lines.push_back({"Écart-type observé", real(st.ecart_type),
                     r.drops == 1
                         ? "Avec un seul lâché, les billes ne s'étalent pas : l'écart-type est 0."
                         : "L'écart-type (" + real(st.ecart_type) +
                               ") dit de combien de cases les billes s'étalent, en général, autour "
                               "de la moyenne."});
    lines.push_back({"Écart-type théorique", real(st.theorie_ecart_type),
                     "C'est l'étalement que prévoit la loi binomiale pour cette hauteur."});
    lines.push_back({"Khi2", real(st.khi2),
                     "Le khi2 (" + real(st.khi2) +
                         ") additionne, case par case, le carré de l'écart entre l'effectif "
                         "observé et celui que prévoit la loi, divisé par ce dernier : plus il "
                         "est grand, plus la série s'éloigne de la loi."});
    // The sentence holds together only if ddl equals the height: height 4 has bins 0 to 4, which
    // makes five bins and four degrees of freedom.
    lines.push_back({"Degrés de liberté", IntToStr(st.ddl),
                     IntToStr(st.ddl + 1) + " cases possibles (de 0 à " + IntToStr(r.height) +
                         "), moins une, car leur total est le nombre de lâchés."});

    // The bins at either end expect the fewest drops: n / 2^E.
    const double fewest = std::ldexp(static_cast<double>(r.drops), -r.height);
    // For 100 drops, height 4 gives 100 / 16 = 6.25, while height 9 gives 100 / 512, about 0.195.
    const std::string fewest_text = counted(real(fewest), fewest, "bille");
    // The branch follows the presence of a simulation and does not compare fewest with 5 again.
    // The "au moins 5" and "moins de 5" wordings therefore rely on the statistics simulating
    // exactly when that count is below 5.
    if (!st.simule) {
        lines.push_back({"Effectif théorique minimal", real(fewest),
                         "La plus petite case attend " + fewest_text +
                             ", au moins\u00a05 : la loi du khi2 convient pour calculer p."});
        lines.push_back({"p", analysis::probability(st.p, sep),
                         "Sur une planche équilibrée, un écart au moins aussi grand arrive dans " +
                             percent(st.p, sep) + series + " : " + verdict(st.p) + "."});
        return lines;
    }
    const analysis::SimulatedP& sim = *st.simule;
    lines.push_back(
        {"Effectif théorique minimal", real(fewest),
         "Attention : avec seulement " + drops + ", la plus petite case n'attend que " +
             fewest_text +
             ", moins de\u00a05 : la loi du khi2 décrit mal un si petit effectif, c'est le "
             "p simulé qui compte."});
    // This p is shown with a warning and no verdict; the verdict is kept for the simulated p
    // below, so that the reader does not get two conclusions that may disagree.
    lines.push_back({"p", analysis::probability(st.p, sep),
                     "D'après la loi du khi2, sur une planche équilibrée, un écart au moins aussi "
                     "grand arriverait dans " +
                         percent(st.p, sep) + series +
                         ", mais avec si peu de lâchés ce calcul n'est pas fiable : lisez le p "
                         "simulé."});
    const std::string samples = analysis::grouped(sim.simulations);
    lines.push_back({"p simulé (" + samples + " tirages)", analysis::probability(sim.p, sep),
                     "Sur " + samples + " séries de " + drops +
                         " tirées au hasard sur une planche équilibrée, " + percent(sim.p, sep) +
                         " s'écartent au moins autant : " + verdict(sim.p) + "."});
    return lines;
}

std::string default_figure_name(const RunResults& r, std::string_view extension) {
    // The height is that of the first drop, so the name describes the whole run only when the
    // height never changed; save() checks this before asking for a name.
    return "planche-hauteur-" + IntToStr(r.height) + "-" + IntToStr(r.drops) + "-laches." +
           std::string(extension);
}
