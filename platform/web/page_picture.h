// A picture of the page's own (picture.js): drawn shape by shape, in its pixels with y
// downwards, into a PNG and an SVG alike, then offered for the browser to download.
#pragma once

extern "C" {
// A new picture filled with `background` (0xRRGGBB); its SVG gets the title and description.
void page_picture_begin(int width, int height, int background, const char* title,
                        const char* description);
void page_picture_box(double x, double y, double width, double height, int colour);
// A flat line stops at its ends; otherwise each end goes on by half the width.
void page_picture_line(double x0, double y0, double x1, double y1, double width, int colour,
                       int flat);
// One line of text (UTF-8) centred vertically in its box; `align` 0 left, 1 centre, 2 right;
// `pixels` high in Liberation Sans or a face with its metrics; an upward one runs up its box.
void page_picture_text(const char* text, double x, double y, double width, double height,
                       int align, int pixels, int bold, int colour, int upward);
// A dialog with `title`, the line `advice` and a button per format ("png" or "svg") with its
// label: each downloads the picture in its format under its file name. `close` cancels.
void page_picture_offer(const char* title, const char* advice, const char* const* formats,
                        const char* const* names, const char* const* labels, int count,
                        const char* close);
}
