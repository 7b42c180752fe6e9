// A pixel surface with a pen and a brush whose colours persist until set again, drawing
// rectangles and ellipses with the classic semantics: corners in either order, pixels from the
// smaller to the larger coordinate with the larger left out, a 1-pixel pen outline inside that
// box, a solid brush fill inside the outline. No Qt.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// 0x00RRGGBB.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clBlue = 0x0000FF;
constexpr TColor clBtnFace = 0xF0F0F0;  // the window colour

constexpr std::uint8_t red_of(TColor c) { return (c >> 16) & 0xFF; }
constexpr std::uint8_t green_of(TColor c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t blue_of(TColor c) { return c & 0xFF; }

// Half-open rectangle [left, right) x [top, bottom).
struct TRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    TRect intersected(const TRect& o) const {  // inline: every drawing takes a few
        const TRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                      std::min(bottom, o.bottom)};
        return r.empty() ? TRect{} : r;
    }
    TRect united(const TRect& o) const;  // the bounding box; an empty side is ignored
    friend bool operator==(const TRect&, const TRect&) = default;
};

// 1 pixel wide, solid; only the colour ever changes.
struct TPen {
    TColor Color = clBlack;
};

// Solid; only the colour ever changes.
struct TBrush {
    TColor Color = clWhite;
};

// Pixels of one paint box, row-major 0x00RRGGBB (0xFF alpha in the top byte for Qt).
class Bitmap {
public:
    Bitmap(int width, int height, TColor fill = clBtnFace);
    int width() const { return width_; }
    int height() const { return height_; }
    TColor pixel(int x, int y) const;        // 0x00RRGGBB; throws std::out_of_range outside
    void set_pixel(int x, int y, TColor c);  // ignored outside the bitmap
    void fill(const TRect& r, TColor c);  // clipped to the bitmap
    const std::uint32_t* data() const { return pixels_.data(); }
    void resize(int width, int height, TColor fill);  // the old pixels are dropped

private:
    friend class TCanvas;  // writes rows directly

    // Rectangles known to hold one value each, so that painting one again in that value needs
    // no reading of its pixels: a run erases its bars, already erased, at every step. Every
    // write to the pixels forgets the rectangles it may have reached.
    struct Uniform {
        TRect area;
        std::uint32_t value;
    };
    bool holds(const TRect& r, std::uint32_t value);
    void note_uniform(const TRect& r, std::uint32_t value);
    void forget(const TRect& reached);

    int width_, height_;
    std::vector<std::uint32_t> pixels_;  // 0xFFRRGGBB
    std::array<Uniform, 16> uniform_{};  // the oldest first
    std::size_t uniform_count_ = 0, search_from_ = 0;
};

class TCanvas {
public:
    explicit TCanvas(Bitmap& target);

    TPen Pen;      // black on a new canvas
    TBrush Brush;  // white on a new canvas

    // Both shapes are given by two corners in either order. The ellipse is inscribed in the box:
    // symmetric in both axes, touching its four sides; canvas.cpp defines its pixels exactly.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);

    // Drawing is always clipped to the bitmap, and further to this rectangle, or to these
    // rectangles that do not overlap, while they are set.
    void SetClipRect(const TRect& r);
    void SetClipRects(std::vector<TRect> rects);
    void ClearClipRect();

    // What drawing has changed since the last take_dirty(): pixels painted in the colour they
    // already had do not count. The bounding box, empty when nothing changed...
    TRect take_dirty();
    const TRect& dirty() const { return dirty_; }
    // ... and the same as a few rectangles, one per drawing or group of overlapping or touching
    // drawings, so that two distant changes are not flushed with all that lies between them.
    const std::vector<TRect>& dirty_rects() const { return dirty_rects_; }

    Bitmap& bitmap() { return target_; }

private:
    // The pixels of one row of an ellipse, as offsets from its box's left side: pen over
    // [begin, fill_begin) and [fill_end, end), brush over [fill_begin, fill_end). A covered row
    // has an end above 0.
    struct EllipseRow {
        std::uint32_t begin = 0, fill_begin = 0, fill_end = 0, end = 0;
    };
    // The row with the given |v| (see canvas.cpp) of a w x h ellipse.
    static EllipseRow ellipse_row(std::int64_t w, std::int64_t h, std::int64_t abs_v);
    // The visible rows of the ellipse in box, the rows' spans taken from cached when not null;
    // returns the bounding box of the pixels changed.
    static TRect paint_ellipse(std::uint32_t* pixels, int width, TRect visible, TRect box,
                               EllipseRow* cached, std::uint32_t pen, std::uint32_t brush);

    // Calls draw_rows with each visible part of the box: the bitmap, the clip and the box met.
    template <typename DrawRows>
    void for_each_visible(const TRect& box, DrawRows draw_rows);
    void add_dirty(const TRect& r);
    TRect paint_rectangle_part(const TRect& visible, const TRect& box, std::uint32_t pen,
                               std::uint32_t brush);
    // The row cache for a w x h ellipse, or null for one too tall to keep.
    EllipseRow* cached_rows(std::int64_t w, std::int64_t h);

    Bitmap& target_;
    std::vector<TRect> clips_;
    bool clipped_ = false;
    TRect dirty_{};
    std::vector<TRect> dirty_rects_;
    // The rows of the last size of ellipse drawn, each worked out once: the ball and the pegs
    // are drawn again and again at one size.
    std::int64_t rows_width_ = -1, rows_height_ = -1;
    std::vector<EllipseRow> rows_;  // from the top, all 0 until worked out
};

}  // namespace platform
