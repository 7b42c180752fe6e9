#include "app/web/results_menu.h"

#include <string>
#include <vector>

#include "analysis/figure_layout.h"
#include "app/talvo.h"

namespace {

const std::string& separator() { return platform::Application()->DecimalSeparator(); }

std::vector<const char*> c_strings(const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const std::string& t : texts) out.push_back(t.c_str());
    return out;
}

}  // namespace

ResultsMenu::ResultsMenu(TForm1& form)
    : menu_({"Copier les résultats", "Enregistrer l'histogramme…",
             "Statistiques de la dernière série…"},
            [this](int item) {
                if (item == kCopy) copy();
                if (item == kStatistics) show_statistics();
            }) {
    for (const platform::TPaintBox* box : {&form.PaintBox1, &form.PaintBox2})
        menu_.open_by_pointer_on(*box);
    for (const platform::TButton* button : {&form.Button1, &form.Button2, &form.Button3})
        menu_.open_by_keys_on(*button);
    menu_.shortcut(kCopy, "C");
    refresh();
}

void ResultsMenu::refresh() {
    menu_.set_enabled(kCopy, ready());
    // The figure is drawn with Qt on the desktop: the page has no figure to save until its
    // layout is drawn without Qt.
    menu_.set_enabled(kSave, false);
    menu_.set_enabled(kStatistics, ready_with_law());
}

// The page has no threads: the simulated p is drawn on one, and is the same as on any number.
analysis::Statistics ResultsMenu::compute_statistics(const RunResults& run) {
    return analysis::statistics(run.height, run.effectifs, run.drops,
                                analysis::default_simulations, 1);
}

void ResultsMenu::copy() {
    if (!ready()) return;
    const Table table =
        results_table(*last_, has_law(*last_) ? &statistics() : nullptr, separator());
    page_copy(tab_separated(table).c_str(), html_table(table).c_str(), "Copier les résultats",
              "Le navigateur ne laisse pas cette page écrire dans le presse-papiers : le tableau "
              "est sélectionné, copiez-le avec Ctrl+C.",
              "Fermer");
}

void ResultsMenu::show_statistics() {
    if (!ready_with_law()) return;
    const analysis::Statistics& stats = statistics();
    const std::string& sep = separator();
    page_dialog_begin("Statistiques de la dernière série", "Fermer");
    const std::string height = std::to_string(last_->height);
    const std::string heading = "Hauteur " + height + ", " + analysis::drops_text(last_->drops) +
                                " : la série et la loi binomiale B(" + height + " ; 1/2)";
    page_dialog_text(heading.c_str(), "Série");

    // The bins as in the copy, to three digits: count, frequency and the law's percentage, then
    // their sums.
    const Table table = results_table(*last_, &stats, sep, Digits::three);
    constexpr std::size_t kRows = 12;  // the header, ten bins and their sum
    constexpr std::size_t kColumns = 4;
    std::vector<std::string> cells;
    for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t c = 0; c < kColumns; ++c) cells.push_back(table[r][c]);
    const std::vector<const char*> cell_texts = c_strings(cells);
    page_dialog_table("Effectifs et fréquences par case", cell_texts.data(), kRows, kColumns);

    for (const Explained& line : explain(*last_, stats, sep)) {
        const std::vector<std::string> texts = {line.value, line.sentence};
        const std::vector<std::string> names = {line.name, line.name + ", explication"};
        const std::vector<const char*> t = c_strings(texts), n = c_strings(names);
        page_dialog_row((line.name + " :").c_str(), t.data(), n.data(), 2);
    }
    page_dialog_show();
}

std::unique_ptr<RunListener> make_results_menu(TForm1& form) {
    return std::make_unique<ResultsMenu>(form);
}
