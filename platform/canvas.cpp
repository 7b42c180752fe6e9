#include "platform/canvas.h"

#include <algorithm>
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
    if (at < 0) return;
    pixels_[static_cast<std::size_t>(at)] = opaque(c);
    forget({x, y, x + 1, y + 1});
}

void Bitmap::fill(const TRect& r, TColor c) {
    const TRect v = r.intersected({0, 0, width_, height_});
    if (v.empty()) return;
    const std::uint32_t value = opaque(c);
    for (int y = v.top; y < v.bottom; ++y) {
        const auto row = pixels_.begin() + offset_of(width_, height_, v.left, y);
        std::fill(row, row + (v.right - v.left), value);
    }
    forget(v);
    note_uniform(v, value);
}

void Bitmap::resize(int width, int height, TColor fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                   opaque(fill));
    uniform_count_ = 0;
    note_uniform({0, 0, width_, height_}, opaque(fill));
}

namespace {

bool contains(const TRect& outer, const TRect& inner) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

}  // namespace

bool Bitmap::holds(const TRect& r, std::uint32_t value) {
    // Drawings come back in the order of last time, as the ten bars do: the search starts after
    // the area found last.
    std::size_t i = search_from_ < uniform_count_ ? search_from_ : 0;
    for (std::size_t n = 0; n < uniform_count_; ++n) {
        const Uniform& u = uniform_[i];
        if (++i == uniform_count_) i = 0;
        if (u.value == value && contains(u.area, r)) {
            search_from_ = i;
            return true;
        }
    }
    return false;
}

void Bitmap::note_uniform(const TRect& r, std::uint32_t value) {
    if (r.empty()) return;
    // Those inside r tell nothing more; when all places are taken, the oldest goes.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < uniform_count_; ++i)
        if (!contains(r, uniform_[i].area)) uniform_[kept++] = uniform_[i];
    if (kept == uniform_.size()) {
        std::move(uniform_.begin() + 1, uniform_.end(), uniform_.begin());
        --kept;
    }
    uniform_[kept++] = {r, value};
    uniform_count_ = kept;
}

void Bitmap::forget(const TRect& reached) {
    if (reached.empty()) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < uniform_count_; ++i)
        if (uniform_[i].area.intersected(reached).empty()) uniform_[kept++] = uniform_[i];
    uniform_count_ = kept;
}

// --- TCanvas ---------------------------------------------------------------------------------

namespace {

// Columns [begin, end) of one row.
struct Span {
    int begin, end;
};

// The bounding box of the pixels that one drawing changed in one visible part.
class Changes {
public:
    void add(Span s, int y) {
        if (s.begin >= s.end) return;
        left_ = std::min(left_, s.begin);
        right_ = std::max(right_, s.end);
        top_ = std::min(top_, y);
        bottom_ = y + 1;  // rows come in increasing order
    }
    TRect rect() const { return left_ < right_ ? TRect{left_, top_, right_, bottom_} : TRect{}; }

private:
    int left_ = std::numeric_limits<int>::max(), right_ = std::numeric_limits<int>::min();
    int top_ = std::numeric_limits<int>::max(), bottom_ = 0;
};

// Whole blocks of 8 pixels: a fixed count compiles to a few wide operations.
constexpr int kBlock = 8;

bool block_holds(const std::uint32_t* pixels, std::uint32_t value) {
    std::uint32_t differ = 0;
    for (int i = 0; i < kBlock; ++i) differ |= pixels[i] ^ value;
    return differ == 0;
}

template <int N>
void fill_block(std::uint32_t* pixels, std::uint32_t value) {
    for (int i = 0; i < N; ++i) pixels[i] = value;
}

// count > 0 pixels get value, from a block on in blocks, the last one overlapping the one
// before: the rows of a small disc, of many lengths, take the same branches.
inline void fill_pixels(std::uint32_t* pixels, int count, std::uint32_t value) {
    if (count < kBlock) {
        for (int i = 0; i < count; ++i) pixels[i] = value;
        return;
    }
    fill_block<kBlock>(pixels, value);
    for (int at = kBlock; at < count - kBlock; at += kBlock) fill_block<kBlock>(pixels + at, value);
    fill_block<kBlock>(pixels + count - kBlock, value);
}

// The first of pixels [begin, end) of a row not holding value, or end.
int first_other(const std::uint32_t* row, int begin, int end, std::uint32_t value) {
    if (end - begin >= kBlock) {
        const int first = begin;
        while (end - begin >= kBlock && block_holds(row + begin, value)) begin += kBlock;
        // Less than a block left: the block that ends the span, overlapping, tells the rest.
        if (end - begin < kBlock && block_holds(row + std::max(first, end - kBlock), value))
            return end;
    }
    while (begin < end && row[begin] == value) ++begin;
    return begin;
}

// Pixels [begin, end) of a row get value; only the part that had another value is written, and
// returned as what changed. Most spans of a run repaint what is already there; a span that
// starts in another colour, as every drawing of the ball, needs no search.
inline Span paint_span(std::uint32_t* row, Span s, std::uint32_t value) {
    if (s.begin >= s.end) return {};  // also an inverted span
    if (row[s.begin] == value) {
        s.begin = first_other(row, s.begin, s.end, value);
        if (s.begin == s.end) return {};
    }
    while (row[s.end - 1] == value) --s.end;
    fill_pixels(row + s.begin, s.end - s.begin, value);
    return s;
}

// [begin, end) cut to the visible columns [low, high); 64 bits, as an ellipse's box may span
// the whole int range.
Span cut(std::int64_t begin, std::int64_t end, int low, int high) {
    return {static_cast<int>(std::clamp<std::int64_t>(begin, low, high)),
            static_cast<int>(std::clamp<std::int64_t>(end, low, high))};
}

std::uint32_t* row_of(std::uint32_t* pixels, int width, int y) {
    return pixels + static_cast<std::ptrdiff_t>(y) * width;
}

// The row loops below take everything by value: the pixels are unsigned ints, which may alias
// a caller's ints, and each store would have the compiler load those again.

// The visible rows and columns of a rectangle: its first and last rows and columns in pen, the
// rest in brush. Returns the bounding box of the pixels changed.
TRect paint_rectangle(std::uint32_t* pixels, int width, TRect visible, TRect box,
                      std::uint32_t pen, std::uint32_t brush) {
    const Span whole = cut(box.left, box.right, visible.left, visible.right);
    const Span left = cut(box.left, box.left + 1, visible.left, visible.right);
    const Span inside = cut(box.left + 1, box.right - 1, visible.left, visible.right);
    const Span right = cut(box.right - 1, box.right, visible.left, visible.right);
    Changes changes;
    for (int y = visible.top; y < visible.bottom; ++y) {
        std::uint32_t* row = row_of(pixels, width, y);
        if (y == box.top || y == box.bottom - 1 || pen == brush) {
            changes.add(paint_span(row, whole, pen), y);
            continue;
        }
        changes.add(paint_span(row, left, pen), y);
        changes.add(paint_span(row, inside, brush), y);
        changes.add(paint_span(row, right, pen), y);
    }
    return changes.rect();
}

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
    const TRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const std::uint32_t pen = opaque(Pen.Color), brush = opaque(Brush.Color);
    TRect changed;
    for_each_visible(box, [&](const TRect& visible) {
        // With the pen in the brush's colour, as in every erasing, the visible part ends up all
        // in that colour: nothing to do if it is known to be so already.
        if (pen == brush && target_.holds(visible, pen)) return;
        changed = changed.united(paint_rectangle_part(visible, box, pen, brush));
    });
    add_dirty(changed);
}

TRect TCanvas::paint_rectangle_part(const TRect& visible, const TRect& box, std::uint32_t pen,
                                    std::uint32_t brush) {
    const TRect changed =
        paint_rectangle(target_.pixels_.data(), target_.width_, visible, box, pen, brush);
    target_.forget(changed);
    if (pen == brush) target_.note_uniform(visible, pen);
    return changed;
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const TRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const std::int64_t w = std::int64_t{box.right} - box.left;
    const std::int64_t h = std::int64_t{box.bottom} - box.top;
    if (w <= 0 || h <= 0) return;
    EllipseRow* const cached = cached_rows(w, h);
    const std::uint32_t pen = opaque(Pen.Color), brush = opaque(Brush.Color);
    TRect changed;
    for_each_visible(box, [&](const TRect& visible) {
        const TRect here = paint_ellipse(target_.pixels_.data(), target_.width_, visible, box,
                                         cached, pen, brush);
        target_.forget(here);
        changed = changed.united(here);
    });
    add_dirty(changed);
}

TRect TCanvas::paint_ellipse(std::uint32_t* pixels, int width, TRect visible, TRect box,
                             EllipseRow* cached, std::uint32_t pen, std::uint32_t brush) {
    const std::int64_t w = std::int64_t{box.right} - box.left;
    const std::int64_t h = std::int64_t{box.bottom} - box.top;
    const auto row_spans = [=](std::uint32_t i) {
        const auto abs_v = [&] { return std::llabs(2 * std::int64_t{i} + 1 - h); };
        if (!cached) return ellipse_row(w, h, abs_v());
        EllipseRow& entry = cached[i];
        if (entry.end == 0) entry = ellipse_row(w, h, abs_v());
        return entry;
    };
    // An offset from the box's left side never leads beyond its right side, so the column is
    // an int: unsigned arithmetic gets it even when the box is wider than the int range.
    const auto span = [=](std::uint32_t begin, std::uint32_t end) {
        const auto left = static_cast<std::uint32_t>(box.left);
        return Span{std::max(static_cast<int>(left + begin), visible.left),
                    std::min(static_cast<int>(left + end), visible.right)};
    };
    // The row of the box, counted from its top, likewise.
    std::uint32_t i = static_cast<std::uint32_t>(visible.top) - static_cast<std::uint32_t>(box.top);
    Changes changes;
    if (pen == brush) {  // every drawing of the ball and of the pegs
        for (int y = visible.top; y < visible.bottom; ++y, ++i) {
            const EllipseRow r = row_spans(i);
            changes.add(paint_span(row_of(pixels, width, y), span(r.begin, r.end), pen), y);
        }
        return changes.rect();
    }
    for (int y = visible.top; y < visible.bottom; ++y, ++i) {
        std::uint32_t* row = row_of(pixels, width, y);
        const EllipseRow r = row_spans(i);
        changes.add(paint_span(row, span(r.begin, r.fill_begin), pen), y);
        changes.add(paint_span(row, span(r.fill_begin, r.fill_end), brush), y);
        changes.add(paint_span(row, span(r.fill_end, r.end), pen), y);
    }
    return changes.rect();
}

TCanvas::EllipseRow TCanvas::ellipse_row(std::int64_t w, std::int64_t h, std::int64_t abs_v) {
    // Covered pixels run from (w - 1 - reach) / 2 to (w - 1 + reach) / 2, both divisions exact
    // since reach has the parity of w + 1.
    const auto first = [&](std::int64_t reach) { return (w - 1 - reach) / 2; };
    const auto end = [&](std::int64_t reach) { return (w - 1 + reach) / 2 + 1; };
    const std::int64_t reach = row_reach(w, h, abs_v);
    std::int64_t fill_begin = end(reach), fill_end = end(reach);
    // The top and bottom rows are all pen. Elsewhere spans shrink away from the centre, so a
    // pixel's only possibly uncovered vertical neighbour is in the next row outwards: the brush
    // goes under that row's span, inside this row's two end pixels.
    if (abs_v != h - 1) {
        const std::int64_t outer = row_reach(w, h, abs_v + 2);
        fill_begin = std::max(first(reach) + 1, first(outer));
        fill_end = std::max(fill_begin, std::min(end(reach) - 1, end(outer)));
    }
    // All within [0, w], and w < 2^32.
    return {static_cast<std::uint32_t>(first(reach)), static_cast<std::uint32_t>(fill_begin),
            static_cast<std::uint32_t>(fill_end), static_cast<std::uint32_t>(end(reach))};
}

TCanvas::EllipseRow* TCanvas::cached_rows(std::int64_t w, std::int64_t h) {
    // Taller ones are rare enough to be worked out row by row each time.
    constexpr std::int64_t kMostCachedRows = 1024;
    if (h > kMostCachedRows) return nullptr;
    if (w != rows_width_ || h != rows_height_) {
        rows_.assign(static_cast<std::size_t>(h), EllipseRow{});
        rows_width_ = w;
        rows_height_ = h;
    }
    return rows_.data();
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
