// The last finished run as it leaves the window: its numbers, the table that a spreadsheet and
// a word processor paste, and what each statistic means for a pupil. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statistics.h"

struct RunResults {
    std::int32_t height = 0;  // of its first drop
    // A prepare during the run changed the height: its drops follow no single law.
    bool mixed_heights = false;
    std::int32_t drops = 0;  // done, a run stopped early included
    analysis::Counts effectifs{};
    std::array<double, 10> frequences{};  // as the window wrote them in the boxes
    double somme = 0;
};

// Whether the run can be set against the law B(height, 1/2).
bool has_law(const RunResults& r);

// Rows of cells; the first row names the columns.
using Table = std::vector<std::vector<std::string>>;

// Every digit, for a spreadsheet; three significant ones, for a reader.
enum class Digits { all, three };

// The ten bins with their counts, frequencies and the law's percentages, their sums, then one
// row for each number of the statistics. `stats` only when has_law(r). Reals with `separator`.
Table results_table(const RunResults& r, const analysis::Statistics* stats,
                    std::string_view separator, Digits digits = Digits::all);

// Cells separated by tabs, one line per row.
std::string tab_separated(const Table& table);
// An HTML table, the first row as its header.
std::string html_table(const Table& table);

// One statistic: its name, its value to three significant digits (with `separator`), and a
// plain sentence, true of this run, on what it means.
struct Explained {
    std::string name;
    std::string value;
    std::string sentence;
};
std::vector<Explained> explain(const RunResults& r, const analysis::Statistics& stats,
                               std::string_view separator);

// "planche-hauteur-9-100-laches.png"; `extension` without its dot.
std::string default_figure_name(const RunResults& r, std::string_view extension);
