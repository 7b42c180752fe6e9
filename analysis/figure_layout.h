// The figure of a run laid out once, for every program that draws it: its ten frequencies as
// bars, the binomial law marked on each bin, the axes, their ticks and the texts, as shapes in
// the figure's pixels, in the order they are drawn. No Qt: each platform draws the shapes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/statistics.h"

namespace analysis {

struct FigureData {
    std::int32_t height = 0;  // 1 to 9
    std::int32_t drops = 0;
    std::array<double, 10> frequences{};  // percent
    std::optional<Statistics> stats;      // shown in a caption when given
};

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// In the figure's pixels, y downwards; the right and bottom edges are x + width and y + height.
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

struct FilledBox {
    Box box;
    Colour colour;
};

struct Line {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width = 1;
    Colour colour;
    bool flat_ends = false;  // cut at its ends; otherwise each end goes on by half the width
};

// One line of text, centred vertically in its box.
struct Text {
    enum class Align { left, centre, right };
    std::string text;  // UTF-8
    Box box;           // on the page: for an upward text, the tall box it runs up in
    Align align = Align::left;
    int pixels = 16;  // font size, in Liberation Sans
    bool bold = false;
    Colour colour;
    bool upward = false;  // turned a quarter anticlockwise, read from the bottom up
};

using Shape = std::variant<FilledBox, Line, Text>;

struct FigureLayout {
    int width = 0, height = 0;
    Colour background;
    std::vector<Shape> shapes;  // drawn in this order over the background
    std::string title;          // for a file's title, and the figure's own
    std::string description;    // what the figure shows, in sentences, for a file's description
};

// A number of drops in words, as the figure's title says it: "1 lâché", "1 000 lâchés".
std::string drops_text(std::int32_t drops);

// The figure of `data`, 1000 x 640. Its numbers are written with a decimal comma.
FigureLayout figure_layout(const FigureData& data);

}  // namespace analysis
