/*
 * Offers the last finished run in three ways: as a table for the clipboard, as a figure to
 * download in PNG or SVG, and as a dialog of statistics. The constructor ties the menu's items to
 * these actions, and refresh greys out those whose data is not there yet. Each action tests the
 * same condition again, builds its texts as C++ strings and passes them to the page's functions as
 * C pointers, so the strings must stay alive until the call returns. The run, the statistics and
 * the separator come from the base class.
 */
#include "app/web/results_menu.h"

#include <string>
#include <vector>

#include "analysis/figure_layout.h"
#include "app/talvo.h"
#include "platform/web/page_picture.h"

namespace {

// The pointers borrow from the given strings: the vector passed in must outlive the result and
// stay unchanged, which is why callers pass a named vector and not a temporary.
std::vector<const char*> c_strings(const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const std::string& t : texts) out.push_back(t.c_str());
    return out;
}

// Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7: (255, 128, 0) gives
// 16711680 + 32768 = 16744448. A channel above 255 would spill into its neighbour.
int rgb(analysis::Colour c) { return c.r << 16 | c.g << 8 | c.b; }

// The figure's shapes in their order into the page's picture.
void draw(const analysis::FigureLayout& figure) {
    page_picture_begin(figure.width, figure.height, rgb(figure.background), figure.title.c_str(),
                       figure.description.c_str());
    for (const analysis::Shape& shape : figure.shapes) {
        if (const auto* f = std::get_if<analysis::FilledBox>(&shape)) {
            page_picture_box(f->box.x, f->box.y, f->box.width, f->box.height, rgb(f->colour));
        } else if (const auto* l = std::get_if<analysis::Line>(&shape)) {
            page_picture_line(l->x0, l->y0, l->x1, l->y1, l->width, rgb(l->colour), l->flat_ends);
        } else {
            // Whatever is neither a box nor a line must be a text, or std::get throws; a new kind
            // of shape needs its own branch before this one.
            const auto& t = std::get<analysis::Text>(shape);
            page_picture_text(t.text.c_str(), t.box.x, t.box.y, t.box.width, t.box.height,
                              static_cast<int>(t.align), t.pixels, t.bold, rgb(t.colour),
                              t.upward);
        }
    }
}

}  // namespace

// The items' numbers follow the order of these labels, from kCopy = 0 to kStatistics = 2, so
// labels and enum must change together. The callback keeps this object's address, so the menu must
// stay where it was built.
ResultsMenu::ResultsMenu(TForm1& form)
    : menu_({"Copier les résultats", "Enregistrer l'histogramme…",
             "Statistiques de la dernière série…"},
            [this](int item) {
                if (item == kCopy) copy();
                if (item == kSave) save();
                if (item == kStatistics) show_statistics();
            }) {
    for (const platform::TPaintBox* box : {&form.PaintBox1, &form.PaintBox2})
        menu_.open_by_pointer_on(*box);
    for (const platform::TButton* button : {&form.Button1, &form.Button2, &form.Button3})
        menu_.open_by_keys_on(*button);
    menu_.shortcut(kCopy, "C", true);
    menu_.shortcut(kSave, "S", false);
    // Sets the items' first state before any run has reported. Called from the constructor, the
    // virtual function resolves to this class's own version, and menu_ is already built.
    refresh();
}

// Copying needs a finished run; the figure and the statistics need the law as well, so those two
// can stay disabled while the copy is enabled.
void ResultsMenu::refresh() {
    menu_.set_enabled(kCopy, ready());
    menu_.set_enabled(kSave, ready_with_law());
    menu_.set_enabled(kStatistics, ready_with_law());
}

// The page has no threads: the simulated p is drawn on one, and is the same as on any number.
analysis::Statistics ResultsMenu::compute_statistics(const RunResults& run) {
    return analysis::statistics(run.height, run.effectifs, run.drops,
                                analysis::default_simulations, 1);
}

void ResultsMenu::copy() {
    // Repeated here because copy is public and can be called without passing through the enabled
    // item.
    if (!ready()) return;
    const Table table = copied_table();
    page_copy(tab_separated(table).c_str(), html_table(table).c_str(), "Copier les résultats",
              "Le navigateur ne laisse pas cette page écrire dans le presse-papiers : le tableau "
              "est sélectionné, copiez-le avec Ctrl+C.",
              "Fermer");
}

// The browser chooses where a download goes: the dialog offers the formats, under the desktop's
// default names.
void ResultsMenu::save() {
    if (!ready_with_law()) return;
    // The picture must be drawn before it is offered: the offer below passes names and labels, not
    // shapes.
    draw(analysis::figure_layout(figure_data()));
    const std::string png = default_figure_name(*last_, "png");
    const std::string svg = default_figure_name(*last_, "svg");
    const std::vector<std::string> formats = {"png", "svg"};
    const std::vector<std::string> names = {png, svg};
    const std::vector<std::string> labels = {"Image PNG (*.png)", "Image SVG (*.svg)"};
    const std::string advice = "Le navigateur enregistre l'histogramme dans son dossier de "
                               "téléchargements, sous le nom « " + png + " » ou « " + svg + " ».";
    // These three arrays point into the vectors above and are read with the one count f.size(), so
    // formats, names and labels must keep the same length and order.
    const std::vector<const char*> f = c_strings(formats), n = c_strings(names),
                                   l = c_strings(labels);
    page_picture_offer("Enregistrer l'histogramme", advice.c_str(), f.data(), n.data(), l.data(),
                       static_cast<int>(f.size()), "Annuler");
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
    // The table is read without bounds checks, so results_table must give at least this many rows
    // and columns. The cells are flattened row by row: row 2, column 1 lands at 2 * 4 + 1 = 9 of
    // 48.
    constexpr std::size_t kRows = 12;  // the header, ten bins and their sum
    constexpr std::size_t kColumns = 4;
    std::vector<std::string> cells;
    for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t c = 0; c < kColumns; ++c) cells.push_back(table[r][c]);
    // Taken once cells is complete, since a later push_back could move the strings and leave the
    // pointers dangling.
    const std::vector<const char*> cell_texts = c_strings(cells);
    page_dialog_table("Effectifs et fréquences par case", cell_texts.data(), kRows, kColumns);

    for (const Explained& line : explain(*last_, stats, sep)) {
        const std::vector<std::string> texts = {line.value, line.sentence};
        const std::vector<std::string> names = {line.name, line.name + ", explication"};
        // Value and sentence pair by position with their two names; the 2 passed below is the
        // length of both arrays.
        const std::vector<const char*> t = c_strings(texts), n = c_strings(names);
        page_dialog_row((line.name + " :").c_str(), t.data(), n.data(), 2);
    }
    page_dialog_show();
}

// Returned under the base type, as the form stores it in a RunListener pointer.
std::unique_ptr<RunListener> make_results_menu(TForm1& form) {
    return std::make_unique<ResultsMenu>(form);
}
