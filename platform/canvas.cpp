#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace platform {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kRgb = 0x00FFFFFFu;

std::uint32_t opaque(TColor c) { return kOpaque | (c & kRgb); }

// Offset of pixel (x, y) in a row-major buffer, or -1 outside the width x height area.
std::ptrdiff_t offset_of(int width, int height, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return static_cast<std::ptrdiff_t>(y) * width + x;
}

// Up to this box side, u²h² + v²w² <= w²h² fits in 64 bits and is checked exactly.
constexpr std::int64_t kExactSide = std::int64_t{1} << 15;

// The ellipse inscribed in a box of w x h pixels (both > 0). With u = 2x + 1 - (left + right)
// and v = 2y + 1 - (top + bottom), twice the offsets of the centre of pixel (x, y) from the
// box centre, the pixel is covered when
//   u²h² + v²w² <= w²h²  (its centre lies in the ellipse of semi-axes w/2 and h/2),
//   or |v| <= 1 (a middle row), or |u| <= 1 (a middle column),
// the last two so that even a thin box is reached on all four sides. Everything depends on
// |u| and |v| only, so the shape is symmetric in both axes. Returns the largest covered |u| in
// the row with the given |v| (0 <= |v| < h); it never grows as |v| grows.
std::int64_t row_reach(std::int64_t w, std::int64_t h, std::int64_t abs_v) {
    const std::int64_t widest = w - 1;  // the box's edge columns
    if (abs_v <= 1) return widest;
    const std::int64_t parity = (w + 1) & 1;  // every u of the box has the parity of w + 1
    const double bound =
        static_cast<double>(w) *
        std::sqrt(static_cast<double>(h - abs_v) * static_cast<double>(h + abs_v)) /
        static_cast<double>(h);
    // bound <= w, and w itself has the wrong parity, so u ends up within the box.
    std::int64_t u = static_cast<std::int64_t>(bound);
    if ((u & 1) != parity) --u;
    if (w <= kExactSide && h <= kExactSide) {
        const auto uw = static_cast<std::uint64_t>(w), uh = static_cast<std::uint64_t>(h);
        const auto uv = static_cast<std::uint64_t>(abs_v);
        const auto inside = [&](std::int64_t k) {
            const auto uk = static_cast<std::uint64_t>(k);
            return uk * uk * uh * uh + uv * uv * uw * uw <= uw * uw * uh * uh;
        };
        while (u >= 0 && !inside(u)) u -= 2;
        while (u + 2 <= widest && inside(u + 2)) u += 2;
    }
    return std::max(u, parity);  // the middle column(s)
}

}  // namespace

// --- TRect -----------------------------------------------------------------------------------

TRect TRect::intersected(const TRect& o) const {
    const TRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                  std::min(bottom, o.bottom)};
    return r.empty() ? TRect{} : r;
}

TRect TRect::united(const TRect& o) const {
    if (o.empty()) return empty() ? TRect{} : *this;
    if (empty()) return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
}

// --- Bitmap ----------------------------------------------------------------------------------

Bitmap::Bitmap(int width, int height, TColor fill) : width_(0), height_(0) {
    resize(width, height, fill);
}

TColor Bitmap::pixel(int x, int y) const {
    const std::ptrdiff_t at = offset_of(width_, height_, x, y);
    if (at < 0) throw std::out_of_range("pixel outside the bitmap");
    return pixels_[static_cast<std::size_t>(at)] & kRgb;
}

void Bitmap::set_pixel(int x, int y, TColor c) {
    const std::ptrdiff_t at = offset_of(width_, height_, x, y);
    if (at >= 0) pixels_[static_cast<std::size_t>(at)] = opaque(c);
}

void Bitmap::fill(const TRect& r, TColor c) {
    const TRect v = r.intersected({0, 0, width_, height_});
    if (v.empty()) return;
    const std::uint32_t value = opaque(c);
    for (int y = v.top; y < v.bottom; ++y) {
        const auto row = pixels_.begin() + offset_of(width_, height_, v.left, y);
        std::fill(row, row + (v.right - v.left), value);
    }
}

void Bitmap::resize(int width, int height, TColor fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                   opaque(fill));
}

// --- TCanvas ---------------------------------------------------------------------------------

TCanvas::TCanvas(Bitmap& target) : target_(target) {}

TRect TCanvas::clip_rect() const {
    const TRect whole{0, 0, target_.width(), target_.height()};
    return clipped_ ? whole.intersected(clip_) : whole;
}

void TCanvas::fill_span(int y, int x_begin, int x_end, TColor c) {
    const TRect span = TRect{x_begin, y, x_end, y + 1}.intersected(clip_rect());
    if (span.empty()) return;
    target_.fill(span, c);
    dirty_ = dirty_.united(span);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    // Only the visible rows are visited; fill_span clips each row's spans.
    const TRect visible = clip_rect().intersected({left, top, right, bottom});
    for (int y = visible.top; y < visible.bottom; ++y) {
        if (y == top || y == bottom - 1) {
            fill_span(y, left, right, Pen.Color);
            continue;
        }
        fill_span(y, left, left + 1, Pen.Color);
        fill_span(y, left + 1, right - 1, Brush.Color);
        fill_span(y, right - 1, right, Pen.Color);
    }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    const TRect visible = clip_rect().intersected({left, top, right, bottom});
    if (visible.empty()) return;
    // 64 bits: a box may span the whole int range.
    const std::int64_t w = std::int64_t{right} - left, h = std::int64_t{bottom} - top;
    const std::int64_t sum_x = std::int64_t{left} + right, sum_y = std::int64_t{top} + bottom;
    // Covered pixels of a row run from (sum_x - 1 - reach) / 2 to (sum_x - 1 + reach) / 2, both
    // divisions exact since reach has the parity of w + 1.
    const auto first = [&](std::int64_t reach) {
        return static_cast<int>((sum_x - 1 - reach) / 2);
    };
    const auto end = [&](std::int64_t reach) {
        return static_cast<int>((sum_x - 1 + reach) / 2 + 1);
    };
    for (int y = visible.top; y < visible.bottom; ++y) {
        const std::int64_t abs_v = std::llabs(2 * std::int64_t{y} + 1 - sum_y);
        const std::int64_t reach = row_reach(w, h, abs_v);
        const int x_begin = first(reach), x_end = end(reach);
        if (y == top || y == bottom - 1) {
            fill_span(y, x_begin, x_end, Pen.Color);
            continue;
        }
        // Spans shrink away from the centre, so a pixel's only possibly uncovered vertical
        // neighbour is in the next row outwards: the brush goes under that row's span, inside
        // this row's two end pixels.
        const std::int64_t outer = row_reach(w, h, abs_v + 2);
        const int fill_begin = std::max(x_begin + 1, first(outer));
        const int fill_end = std::max(fill_begin, std::min(x_end - 1, end(outer)));
        fill_span(y, x_begin, fill_begin, Pen.Color);
        fill_span(y, fill_begin, fill_end, Brush.Color);
        fill_span(y, fill_end, x_end, Pen.Color);
    }
}

void TCanvas::SetClipRect(const TRect& r) {
    clip_ = r;
    clipped_ = true;
}

void TCanvas::ClearClipRect() { clipped_ = false; }

TRect TCanvas::take_dirty() {
    const TRect taken = dirty_;
    dirty_ = {};
    return taken;
}

}  // namespace platform
