// The figure of a run as a file: its layout drawn by Qt into a PNG or an SVG. Its pixels depend
// on its data alone, so every program that draws a run draws the same figure.
#pragma once

#include <string>

#include "analysis/figure_layout.h"

namespace analysis {

// "svg" or "png" from the file name's extension (any case), or empty.
std::string figure_format(const std::string& path);

// The figure, 1000 x 640, as the bytes of a file of `format` ("svg" or "png"). Needs a
// QGuiApplication (any platform: nothing is shown).
std::string figure_bytes(const FigureData& data, const std::string& format);

// Writes the figure to `path` (UTF-8) in the format of its extension, through a temporary file
// in the same folder renamed once complete, so a failure leaves no file behind. Returns why it
// could not, in French, or nothing when written.
std::string write_figure(const std::string& path, const FigureData& data);

// A system error number (errno) said in French.
std::string error_cause(int error_number);

}  // namespace analysis
