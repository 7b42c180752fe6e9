#include "platform/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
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

namespace {

// The bounding box of the pixels that one drawing changed.
class Changes {
public:
    void add(int x_begin, int x_end, int y) {
        left_ = std::min(left_, x_begin);
        right_ = std::max(right_, x_end);
        top_ = std::min(top_, y);
        bottom_ = y + 1;  // rows come in increasing order
    }
    TRect rect() const { return left_ < right_ ? TRect{left_, top_, right_, bottom_} : TRect{}; }

private:
    int left_ = std::numeric_limits<int>::max(), right_ = std::numeric_limits<int>::min();
    int top_ = std::numeric_limits<int>::max(), bottom_ = 0;
};

// Whether all of pixels [begin, begin + 8) hold `value`; a fixed count that compiles to a few
// wide operations.
bool block_holds(const std::uint32_t* row, int begin, std::uint32_t value) {
    std::uint32_t differ = 0;
    for (int i = 0; i < 8; ++i) differ |= row[begin + i] ^ value;
    return differ == 0;
}

// Pixels [begin, end) of row y get `value`; only the part that had another value is written
// and counted as changed. Most spans of a run repaint what is already there.
void paint_span(std::uint32_t* row, int y, int begin, int end, std::uint32_t value,
                Changes& changes) {
    if (end - begin >= 8) {
        const int first = begin;
        while (end - begin >= 8 && block_holds(row, begin, value)) begin += 8;
        // Less than a block left: the block that ends the span, overlapping, tells the rest.
        if (end - begin < 8 && block_holds(row, std::max(first, end - 8), value)) return;
    }
    while (begin < end && row[begin] == value) ++begin;
    if (begin >= end) return;  // also an empty or inverted span
    while (row[end - 1] == value) --end;
    std::fill(row + begin, row + end, value);
    changes.add(begin, end, y);
}

// row_reach for the rows of one ellipse, top to bottom, each |v| worked out once: the two
// halves share their rows' reaches, and a row's brush needs the reach of the next row outwards.
// Small boxes, as the ball and the pegs, keep them all; larger ones the last two, which is all
// that rows taken in order ask for.
class ReachOfRows {
public:
    ReachOfRows(std::int64_t w, std::int64_t h) : w_(w), h_(h) {
        if (h_ <= kTable) all_.fill(-1);
    }
    std::int64_t operator()(std::int64_t abs_v) {
        if (h_ <= kTable) {
            std::int64_t& reach = all_[static_cast<std::size_t>(abs_v)];
            if (reach < 0) reach = row_reach(w_, h_, abs_v);
            return reach;
        }
        for (int i = 0; i < 2; ++i)
            if (abs_v_[i] == abs_v) return reach_[i];
        last_ ^= 1;
        abs_v_[last_] = abs_v;
        reach_[last_] = row_reach(w_, h_, abs_v);
        return reach_[last_];
    }

private:
    static constexpr std::int64_t kTable = 64;  // |v| < h
    std::int64_t w_, h_;
    std::array<std::int64_t, kTable> all_;
    std::int64_t abs_v_[2] = {-1, -1}, reach_[2] = {0, 0};
    int last_ = 0;
};

}  // namespace

TCanvas::TCanvas(Bitmap& target) : target_(target) {}

template <typename DrawRows>
void TCanvas::for_each_visible(const TRect& box, DrawRows draw_rows) {
    const TRect whole{0, 0, target_.width(), target_.height()};
    if (!clipped_) {
        const TRect visible = whole.intersected(box);
        if (!visible.empty()) draw_rows(visible);
        return;
    }
    // The clip rectangles do not overlap, so each pixel is drawn at most once.
    for (const TRect& clip : clips_) {
        const TRect visible = whole.intersected(clip).intersected(box);
        if (!visible.empty()) draw_rows(visible);
    }
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    const std::uint32_t pen = opaque(Pen.Color), brush = opaque(Brush.Color);
    Changes changes;
    // Only the visible rows are visited, and each span is cut to the visible columns.
    for_each_visible({left, top, right, bottom}, [&](const TRect& visible) {
        const auto span = [&](std::uint32_t* row, int y, int begin, int end, std::uint32_t value) {
            paint_span(row, y, std::max(begin, visible.left), std::min(end, visible.right), value,
                       changes);
        };
        for (int y = visible.top; y < visible.bottom; ++y) {
            std::uint32_t* row =
                target_.pixels_.data() + static_cast<std::ptrdiff_t>(y) * target_.width_;
            // With the pen in the brush's colour every row is one span, as in every erasing.
            if (y == top || y == bottom - 1 || pen == brush) {
                span(row, y, left, right, pen);
                continue;
            }
            span(row, y, left, left + 1, pen);
            span(row, y, left + 1, right - 1, brush);
            span(row, y, right - 1, right, pen);
        }
    });
    add_dirty(changes.rect());
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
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
    const std::uint32_t pen = opaque(Pen.Color), brush = opaque(Brush.Color);
    Changes changes;
    ReachOfRows reach_of(w, h);
    for_each_visible({left, top, right, bottom}, [&](const TRect& visible) {
        const auto span = [&](std::uint32_t* row, int y, int begin, int end, std::uint32_t value) {
            paint_span(row, y, std::max(begin, visible.left), std::min(end, visible.right), value,
                       changes);
        };
        for (int y = visible.top; y < visible.bottom; ++y) {
            std::uint32_t* row =
                target_.pixels_.data() + static_cast<std::ptrdiff_t>(y) * target_.width_;
            const std::int64_t abs_v = std::llabs(2 * std::int64_t{y} + 1 - sum_y);
            const std::int64_t reach = reach_of(abs_v);
            const int x_begin = first(reach), x_end = end(reach);
            if (y == top || y == bottom - 1 || pen == brush) {
                span(row, y, x_begin, x_end, pen);
                continue;
            }
            // Spans shrink away from the centre, so a pixel's only possibly uncovered vertical
            // neighbour is in the next row outwards: the brush goes under that row's span, inside
            // this row's two end pixels.
            const std::int64_t outer = reach_of(abs_v + 2);
            const int fill_begin = std::max(x_begin + 1, first(outer));
            const int fill_end = std::max(fill_begin, std::min(x_end - 1, end(outer)));
            span(row, y, x_begin, fill_begin, pen);
            span(row, y, fill_begin, fill_end, brush);
            span(row, y, fill_end, x_end, pen);
        }
    });
    add_dirty(changes.rect());
}

void TCanvas::SetClipRect(const TRect& r) { SetClipRects({r}); }

void TCanvas::SetClipRects(std::vector<TRect> rects) {
    clips_ = std::move(rects);
    clipped_ = true;
}

void TCanvas::ClearClipRect() { clipped_ = false; }

void TCanvas::add_dirty(const TRect& r) {
    if (r.empty()) return;
    dirty_ = dirty_.united(r);
    // Overlapping or touching rectangles become one; beyond a few, the bounding box stands for all.
    constexpr std::size_t kMostRects = 8;
    const auto meet = [](const TRect& a, const TRect& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };
    TRect merged = r;
    for (std::size_t i = 0; i < dirty_rects_.size();) {
        if (!meet(dirty_rects_[i], merged)) {
            ++i;
            continue;
        }
        merged = merged.united(dirty_rects_[i]);
        dirty_rects_[i] = dirty_rects_.back();
        dirty_rects_.pop_back();
        i = 0;
    }
    dirty_rects_.push_back(merged);
    if (dirty_rects_.size() > kMostRects) dirty_rects_.assign(1, dirty_);
}

TRect TCanvas::take_dirty() {
    const TRect taken = dirty_;
    dirty_ = {};
    dirty_rects_.clear();
    return taken;
}

}  // namespace platform
