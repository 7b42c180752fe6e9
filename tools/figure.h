// The figure of a run: its ten frequencies as bars, the binomial law marked on each bin.
#pragma once

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace galton_sim {

struct FigureData {
    std::int32_t height = 0;
    std::int32_t drops = 0;
    std::array<double, 10> frequences{};            // percent
    std::optional<std::array<double, 10>> theorie;  // percent; none when the height is not 1 to 9
};

// "svg" or "png" from the file name's extension (any case), or empty.
inline std::string figure_format(const std::string& path) {
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') {
        return {};
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == "svg" || extension == "png" ? extension : std::string();
}

// Writes the figure in the format of its extension, 1000 x 600; needs no display. Returns
// false when the file could not be written.
bool write_figure(const std::string& path, const FigureData& data);

}  // namespace galton_sim
