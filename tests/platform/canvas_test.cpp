/*
 * Checks the software canvas by painting into small in-memory bitmaps and comparing the result,
 * turned into text with one character per pixel, with pictures written in the tests. Surface pairs
 * a bitmap with a canvas that paints on it, and draw lets one table of cases cover rectangles and
 * ellipses alike. Where pictures would be too many, the expected pixels come from
 * reference_ellipse and ReferenceCanvas, which decide pixel by pixel. Besides the pixels, the
 * tests follow the dirty area, which builds up over drawings until take_dirty returns and clears
 * it, so a test that measures one drawing has to empty it first.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using platform::Bitmap;
using platform::clBlack;
using platform::clBlue;
using platform::clBtnFace;
using platform::clLime;
using platform::clRed;
using platform::clWhite;
using platform::TCanvas;
using platform::TColor;
using platform::TRect;

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();
// Far outside a bitmap but still an int; a box from -kHuge to kHuge is 4,000,000,000 wide, which
// an int cannot hold.
constexpr int kHuge = 2'000'000'000;
// Lime is both the untouched background and a colour some tests draw with, so drawing in lime
// erases.
constexpr TColor kBackground = clLime;

// One character per pixel, one line per row.
char symbol(TColor c) {
    // A colour outside the list becomes '?', which no expected picture contains, so a wrong colour
    // fails the comparison instead of passing as something else.
    switch (c) {
        case clLime:
            return '.';
        case clRed:
            return 'o';
        case clBlue:
            return '#';
        case clBlack:
            return 'k';
        case clWhite:
            return 'w';
        case clBtnFace:
            return '_';
        default:
            return '?';
    }
}

// Right and bottom are exclusive, and the rectangle must lie inside the bitmap, because pixel
// throws for positions outside it.
std::string render(const Bitmap& b, const TRect& r) {
    std::string s;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) s += symbol(b.pixel(x, y));
        s += '\n';
    }
    return s;
}

// A bitmap of width 0 still gives one empty line per row, so its height remains visible in the
// text.
std::string render(const Bitmap& b) { return render(b, {0, 0, b.width(), b.height()}); }

// Ends each row with a newline exactly as render does, so the two strings can be compared
// directly.
std::string picture(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* row : rows) (s += row) += '\n';
    return s;
}

// The bounding box of the pixels that are not background.
TRect painted_area(const Bitmap& b) {
    // Starts empty, and united ignores an empty side, so the first painted pixel becomes the box
    // by itself. With nothing painted the result stays empty, which is also what an untouched
    // dirty area compares equal to.
    TRect area;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != kBackground) area = area.united({x, y, x + 1, y + 1});
    return area;
}

// A lime bitmap with a canvas on it, red pen and blue brush unless told otherwise.
struct Surface {
    explicit Surface(int width, int height, TColor pen = clRed, TColor brush = clBlue)
        : bitmap(width, height, kBackground), canvas(bitmap) {
        canvas.Pen.Color = pen;
        canvas.Brush.Color = brush;
    }
    // The canvas paints on the bitmap beside it, so a copied Surface would be left with a canvas
    // bound to the bitmap of the original.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    std::string str() const { return render(bitmap); }

    // The bitmap is declared before the canvas because members are built in this order and the
    // canvas constructor takes the bitmap. It is also destroyed last.
    Bitmap bitmap;
    TCanvas canvas;
};

enum class Shape { rectangle, ellipse };

void draw(TCanvas& c, Shape shape, int x1, int y1, int x2, int y2) {
    if (shape == Shape::rectangle)
        c.Rectangle(x1, y1, x2, y2);
    else
        c.Ellipse(x1, y1, x2, y2);
}

// --- TRect -----------------------------------------------------------------------------------

TEST(TRect, IntersectsAndUnitesEitherWayRound) {
    struct Case {
        TRect a, b, intersection, union_;
    };
    // An empty intersection is expected to equal a default TRect, wherever the inputs lie, so
    // empty results can be compared simply. Ignoring empty sides in a union matters when boxes are
    // collected: {10, 10, 10, 20} would otherwise stretch the result to a place where nothing was
    // painted.
    const std::vector<Case> cases = {
        {{0, 0, 4, 4}, {2, 1, 6, 3}, {2, 1, 4, 3}, {0, 0, 6, 4}},
        {{0, 0, 2, 2}, {5, 5, 7, 7}, {}, {0, 0, 7, 7}},
        {{0, 0, 2, 2}, {2, 0, 4, 2}, {}, {0, 0, 4, 2}},  // half-open: touching sides share nothing
        {{1, 1, 3, 3}, {10, 10, 10, 20}, {}, {1, 1, 3, 3}},  // an empty side is ignored
        {{1, 1, 3, 3}, {9, 9, 5, 5}, {}, {1, 1, 3, 3}},      // inverted counts as empty
        {{4, 4, 4, 4}, {9, 9, 5, 5}, {}, {}},
        {{kMin, kMin, kMax, kMax}, {-3, 0, 3, 3}, {-3, 0, 3, 3}, {kMin, kMin, kMax, kMax}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a.left << ',' << c.a.top << ',' << c.a.right << ','
                                          << c.a.bottom << " with " << c.b.left << ',' << c.b.top
                                          << ',' << c.b.right << ',' << c.b.bottom);
        // Both operations are tried with the operands swapped, since neither may depend on which
        // side is the empty one.
        EXPECT_EQ(c.a.intersected(c.b), c.intersection);
        EXPECT_EQ(c.b.intersected(c.a), c.intersection);
        EXPECT_EQ(c.a.united(c.b), c.union_);
        EXPECT_EQ(c.b.united(c.a), c.union_);
    }
}

// --- Bitmap ----------------------------------------------------------------------------------

TEST(Bitmap, StoresOpaquePixelsAndReadsThemBackWithoutAlpha) {
    Bitmap b(3, 2);
    ASSERT_EQ(b.width(), 3);
    ASSERT_EQ(b.height(), 2);
    // A new bitmap is filled with clBtnFace, and the buffer holds it with the top byte set to FF.
    // pixel strips that byte, so colours read back compare equal to the constants.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.data()[i], 0xFFF0F0F0u) << i;
    EXPECT_EQ(b.pixel(2, 1), clBtnFace);

    b.set_pixel(2, 1, 0xAB123456);  // a stray top byte never reaches the buffer
    EXPECT_EQ(b.pixel(2, 1), 0x123456u);
    // The buffer is stored row by row: pixel (2, 1) of a bitmap 3 wide is element 1 * 3 + 2 = 5.
    EXPECT_EQ(b.data()[5], 0xFF123456u);
    EXPECT_EQ(b.pixel(1, 1), clBtnFace);
}

TEST(Bitmap, IgnoresWritesOutsideAndRefusesReadsOutside) {
    Bitmap b(4, 3, kBackground);
    // The positions one step past each side catch an off-by-one in the bounds test, and the int
    // limits catch an index computed before the test.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {-1, 0}, {0, -1}, {4, 0}, {0, 3}, {kMin, kMin}, {kMax, kMax}}) {
        // Writing outside is silently dropped while reading there throws, since a read has no
        // colour to return. The picture at the end confirms that no write landed on another row.
        b.set_pixel(x, y, clRed);
        EXPECT_THROW((void)b.pixel(x, y), std::out_of_range) << x << ',' << y;
    }
    EXPECT_EQ(render(b), picture({"....", "....", "...."}));
}

TEST(Bitmap, FillIsClippedToTheBitmap) {
    Bitmap b(6, 4, kBackground);
    b.fill({-3, -2, 2, 2}, clBlue);
    b.fill({4, 3, 100, 100}, clRed);
    // The width kMax - kMin does not fit in an int, so the sides have to be clipped before they
    // are subtracted.
    b.fill({kMin, 2, kMax, 3}, clWhite);
    b.fill({3, 0, 3, 4}, clBlack);  // empty
    EXPECT_EQ(render(b), picture({"##....", "##....", "wwwwww", "....oo"}));
}

TEST(Bitmap, ResizeDropsThePixelsAndFillsAnew) {
    Bitmap b(2, 2, kBackground);
    b.set_pixel(0, 0, clRed);
    b.resize(3, 1, clBlue);
    EXPECT_EQ(render(b), picture({"###"}));
    // A size of 0 in one direction is allowed and the other size is kept, so the picture below is
    // five empty rows.
    b.resize(0, 5, clRed);
    EXPECT_EQ(b.width(), 0);
    EXPECT_EQ(b.height(), 5);
    b.fill({0, 0, 10, 10}, clRed);  // nothing to fill, no fault
    EXPECT_EQ(render(b), picture({"", "", "", "", ""}));
}

TEST(Bitmap, EmptyBitmapTakesDrawingWithoutEffect) {
    Bitmap b(0, 0);
    // A canvas on a bitmap without pixels must accept both shapes and report nothing as changed.
    TCanvas c(b);
    c.Rectangle(-5, -5, 5, 5);
    c.Ellipse(-5, -5, 5, 5);
    EXPECT_TRUE(c.take_dirty().empty());
}

// --- Pen and brush ---------------------------------------------------------------------------

TEST(Canvas, StartsWithBlackPenAndWhiteBrush) {
    Bitmap b(5, 4, kBackground);
    TCanvas c(b);
    EXPECT_EQ(c.Pen.Color, clBlack);
    EXPECT_EQ(c.Brush.Color, clWhite);
    // The right and bottom coordinates are exclusive: (0, 0, 4, 3) paints columns 0 to 3 and rows
    // 0 to 2, leaving the last column and row in the background.
    c.Rectangle(0, 0, 4, 3);
    EXPECT_EQ(render(b), picture({"kkkk.", "kwwk.", "kkkk.", "....."}));
}

TEST(Canvas, ColoursStayAsLastSetAcrossDrawings) {
    Surface s(9, 3);
    s.canvas.Rectangle(0, 0, 3, 3);
    s.canvas.Ellipse(3, 0, 6, 3);
    // Only the brush is changed between the drawings, so the third figure shows that pen and brush
    // are kept separately and that drawing resets neither. The 3 x 3 ellipse looks like the 3 x 3
    // rectangle because its corner pixels count as covered.
    s.canvas.Brush.Color = clWhite;  // the pen stays red
    s.canvas.Rectangle(6, 0, 9, 3);
    EXPECT_EQ(s.canvas.Pen.Color, clRed);
    EXPECT_EQ(s.str(), picture({"ooooooooo", "o#oo#oowo", "ooooooooo"}));
}

// --- Rectangle -------------------------------------------------------------------------------

struct Figure {
    const char* name;
    // Two opposite corners as passed to the canvas, which may come in any order; the larger
    // coordinate on each axis is exclusive.
    int x1, y1, x2, y2;
    std::string expected;
};

// The figure's shape drawn on a fresh lime surface of the given size.
std::string drawn(Shape shape, const Figure& f, int width, int height, TColor pen = clRed) {
    // A fresh surface per figure, so the picture contains nothing but this shape. The name serves
    // for failure messages and has no effect on the drawing.
    Surface s(width, height, pen, clBlue);
    draw(s.canvas, shape, f.x1, f.y1, f.x2, f.y2);
    return s.str();
}

// Bars as the histogram draws them: lime pen on the lime background, blue brush, base line at
// the bitmap's bottom. The outline vanishes, so the blue shows one pixel inside on every side.
TEST(Rectangle, LimePenShowsOnlyTheBrushInsideTheOutline) {
    // An untouched surface, which is what a figure without an inside must look like when its
    // outline is lime.
    const std::string no_blue = Surface(8, 6).str();
    // The outline takes one row at the top and one at the bottom, so a bar of height h shows h - 2
    // blue rows: none up to height 2, one for height 3. With the top at -5 the upper outline lies
    // outside the bitmap, and the blue reaches row 0.
    const std::vector<Figure> cases = {
        {"height 0", 1, 6, 7, 6, no_blue},
        {"height 1", 1, 5, 7, 6, no_blue},
        {"height 2", 1, 4, 7, 6, no_blue},
        {"height 3", 1, 3, 7, 6,
         picture({"........", "........", "........", "........", "..####..", "........"})},
        {"height 4", 1, 2, 7, 6,
         picture({"........", "........", "........", "..####..", "..####..", "........"})},
        {"top above the box", 1, -5, 7, 6,
         picture({"..####..", "..####..", "..####..", "..####..", "..####..", "........"})},
        {"width 0", 3, 0, 3, 6, no_blue},
        {"width 1", 3, 0, 4, 6, no_blue},
        {"width 2", 3, 0, 5, 6, no_blue},
        {"width 3", 3, 0, 6, 6,
         picture({"........", "....#...", "....#...", "....#...", "....#...", "........"})},
        {"width 4", 3, 0, 7, 6,
         picture({"........", "....##..", "....##..", "....##..", "....##..", "........"})},
    };
    for (const Figure& f : cases) {
        EXPECT_EQ(drawn(Shape::rectangle, f, 8, 6, clLime), f.expected) << f.name;
    }
}

TEST(Rectangle, PenOutlinesTheBorderRowsAndColumns) {
    // Up to two pixels across, the opposite outlines meet and leave no room for the brush; from
    // three on, the inside is the size less 2. The 4 x 3 case has an inside of 2 x 1.
    const std::vector<Figure> cases = {
        {"1 x 1", 1, 1, 2, 2, picture({"....", ".o..", "....", "...."})},
        {"2 x 2", 1, 1, 3, 3, picture({"....", ".oo.", ".oo.", "...."})},
        {"3 x 4", 0, 0, 3, 4, picture({"ooo.", "o#o.", "o#o.", "ooo."})},
        {"4 x 3", 0, 1, 4, 4, picture({"....", "oooo", "o##o", "oooo"})},
        {"1 x 4", 2, 0, 3, 4, picture({"..o.", "..o.", "..o.", "..o."})},
    };
    for (const Figure& f : cases) {
        EXPECT_EQ(drawn(Shape::rectangle, f, 4, 4), f.expected) << f.name;
    }
}

// --- Ellipse ---------------------------------------------------------------------------------

// The ball and the pegs: a box of side 16 given by its bottom-left, then its top-right corner.
TEST(Ellipse, DiscOfSixteenPixels) {
    Surface s(18, 18);
    const int x = 9, y = 9, radius = 8;
    // The y values are passed larger first, the corner order in which a disc's box is given. The
    // box covers pixels 1 to 16 on both axes, which is also the expected dirty rectangle: the free
    // corners do not shrink it, as the curve touches all four sides.
    s.canvas.Ellipse(x - radius, y + radius, x + radius, y - radius);
    EXPECT_EQ(s.str(), picture({
                           "..................",
                           "......oooooo......",
                           "....oo######oo....",
                           "...o##########o...",
                           "..o############o..",
                           "..o############o..",
                           ".o##############o.",
                           ".o##############o.",
                           ".o##############o.",
                           ".o##############o.",
                           ".o##############o.",
                           ".o##############o.",
                           "..o############o..",
                           "..o############o..",
                           "...o##########o...",
                           "....oo######oo....",
                           "......oooooo......",
                           "..................",
                       }));
    EXPECT_EQ(s.canvas.take_dirty(), (TRect{1, 1, 17, 17}));
}

TEST(Ellipse, SmallBoxes) {
    // These boxes are where the curve alone is not enough. In the 10 x 2 box the end pixels'
    // centres lie outside the true ellipse, yet they are painted so that the shape reaches its
    // sides. A box with a side of 0 paints nothing.
    const std::vector<Figure> cases = {
        {"1 x 1", 1, 1, 2, 2, picture({"...", ".o.", "..."})},
        {"2 x 2", 1, 1, 3, 3, picture({"....", ".oo.", ".oo.", "...."})},
        {"3 x 3", 1, 1, 4, 4, picture({".....", ".ooo.", ".o#o.", ".ooo.", "....."})},
        {"1 x 5", 1, 1, 2, 6, picture({"...", ".o.", ".o.", ".o.", ".o.", ".o.", "..."})},
        {"7 x 4", 1, 1, 8, 5,
         picture({".........", "..ooooo..", ".o#####o.", ".o#####o.", "..ooooo..", "........."})},
        // A thin box is still reached at both ends.
        {"10 x 2", 1, 1, 11, 3,
         picture({"............", ".oooooooooo.", ".oooooooooo.", "............"})},
        {"0 x 5", 1, 1, 1, 6, picture({"..", "..", "..", "..", "..", "..", ".."})},
        {"5 x 0", 1, 1, 6, 1, picture({".......", "......."})},
    };
    for (const Figure& f : cases) {
        // Leaves one background pixel around the box, so a shape that spills over its box changes
        // the picture. abs keeps the size right for either corner order.
        const int width = std::abs(f.x2 - f.x1) + 2, height = std::abs(f.y2 - f.y1) + 2;
        EXPECT_EQ(drawn(Shape::ellipse, f, width, height), f.expected) << f.name;
    }
}

// The inscribed ellipse pixel by pixel, straight from its definition: '.' outside, 'o' pen,
// '#' brush, for pixel (x, y) of a w x h box whose top-left pixel is (0, 0).
char reference_ellipse(int w, int h, int x, int y) {
    // Says whether a pixel belongs to the shape at all; the colour is decided afterwards from its
    // neighbours. Positions outside the box count as not covered, which makes the pixels along the
    // sides part of the outline.
    const auto covered = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= w || py >= h) return false;
        // u and v are twice the distance of the pixel's centre from the centre of the box, which
        // keeps them whole numbers for even and odd sizes. They are 64-bit so that the products
        // below are computed in 64 bits as well.
        const std::int64_t u = 2 * px + 1 - w, v = 2 * py + 1 - h;
        // This is (u / w)^2 + (v / h)^2 <= 1 multiplied by w^2 * h^2, so no division or rounding
        // is involved. For the top row of a 16 x 16 box v is -15, which leaves u * u <= 31 and so
        // |u| <= 5: the pixels 5 to 10, six in a row. The two extra conditions paint the middle
        // rows and columns up to the sides, as in a 10 x 2 box, where u = -9 and v = -1 give 424
        // against 400.
        return u * u * h * h + v * v * w * w <= std::int64_t{w} * w * h * h || std::abs(u) <= 1 ||
               std::abs(v) <= 1;
    };
    if (!covered(x, y)) return '.';
    const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    // A covered pixel with an uncovered neighbour to the left, right, above or below takes the
    // pen. Diagonal neighbours do not count, which keeps the outline one pixel thick on slopes.
    const bool open =
        !covered(x - 1, y) || !covered(x + 1, y) || !covered(x, y - 1) || !covered(x, y + 1);
    return edge || open ? 'o' : '#';
}

// Every box up to 24 x 24, whole, cut by the bitmap's edges and by a clip rectangle.
TEST(Ellipse, MatchesItsPixelDefinitionWhereverClipped) {
    struct Placement {
        int left, top;
        bool clip;
    };
    // On the 20 x 18 bitmap the first placement lets small boxes lie wholly inside, the second
    // cuts them at the left and top, and the third at the right and bottom. The last one is cut by
    // the clip rectangle too.
    const std::vector<Placement> placements = {
        {2, 3, false}, {-5, -4, false}, {9, 7, false}, {1, 1, true}};
    const TRect clip{4, 2, 11, 13};
    // Sizes start at 0 to include the boxes that must paint nothing.
    for (int w = 0; w <= 24; ++w) {
        for (int h = 0; h <= 24; ++h) {
            for (const Placement& p : placements) {
                SCOPED_TRACE(::testing::Message() << w << " x " << h << " at " << p.left << ','
                                                  << p.top << (p.clip ? " clipped" : ""));
                Surface s(20, 18);
                if (p.clip) s.canvas.SetClipRect(clip);
                s.canvas.Ellipse(p.left, p.top, p.left + w, p.top + h);
                std::string expected;
                for (int y = 0; y < 18; ++y) {
                    for (int x = 0; x < 20; ++x) {
                        const bool shown = !p.clip || (x >= clip.left && x < clip.right &&
                                                       y >= clip.top && y < clip.bottom);
                        // The reference works in coordinates of the box, so the position on the
                        // bitmap is shifted by its top-left corner. Outside the clip the
                        // background must be intact.
                        expected += shown ? reference_ellipse(w, h, x - p.left, y - p.top) : '.';
                    }
                    expected += '\n';
                }
                // Stops at the first difference; with 2,500 combinations, continuing would bury
                // the useful picture.
                ASSERT_EQ(s.str(), expected);
            }
        }
    }
}

// Large boxes where a row's true end lies so close below a pixel boundary that plain double
// arithmetic rounds onto it: the view holds the left end of that row (the middle one) and its
// neighbours.
TEST(Ellipse, RowEndsStayExactInLargeBoxes) {
    // In the middle row of the first box v is -25014. For u = -9379 the two sides of u^2 * h^2 <=
    // w^2 * (h^2 - v^2) are 61,918,483,475,394,001 and 61,918,483,475,394,000, so that pixel is
    // outside by a margin of one. Doubles cannot hold a difference of one above 2^53, about 9 *
    // 10^15, and would paint it.
    const std::vector<Figure> cases = {
        {"28140 x 26531", -9377, -757, 18763, 25774, picture({".......o", "....ooo#", ".ooo####"})},
        {"27720 x 19601", -4056, -2869, 23664, 16732,
         picture({".....o##", "....o###", "..oo####"})},
        {"17160 x 15599", -5001, -708, 12159, 14891, picture({"......oo", "....oo##", ".ooo####"})},
    };
    for (const Figure& f : cases) {
        EXPECT_EQ(drawn(Shape::ellipse, f, 8, 3), f.expected) << f.name;
    }
}

// What the definition must give: symmetry, all four sides reached, free corners, a pen one
// pixel thick around a solid fill.
TEST(Ellipse, IsSymmetricTouchesItsSidesAndIsOutlinedOnce) {
    for (int w = 1; w <= 40; ++w) {
        for (int h = 1; h <= 40; ++h) {
            SCOPED_TRACE(::testing::Message() << w << " x " << h);
            // The surface has exactly the size of the box, so the shape must touch all four edges
            // of the bitmap.
            Surface s(w, h);
            s.canvas.Ellipse(0, 0, w, h);
            // Positions outside the bitmap count as background. The neighbour tests below can
            // therefore be used at the edges without making pixel throw.
            const auto at = [&](int x, int y) {
                return x < 0 || y < 0 || x >= w || y >= h ? kBackground : s.bitmap.pixel(x, y);
            };
            bool top = false, bottom = false, left = false, right = false;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const TColor c = at(x, y);
                    // Comparing with the mirrored pixel on each axis also covers the half turn,
                    // which is both mirrorings together.
                    ASSERT_EQ(c, at(w - 1 - x, y)) << x << ',' << y;
                    ASSERT_EQ(c, at(x, h - 1 - y)) << x << ',' << y;
                    if (c == kBackground) continue;
                    // Notes which sides a painted pixel lies on. The flags are judged after the
                    // whole box has been scanned, since one pixel on a side is enough.
                    top |= y == 0, bottom |= y == h - 1, left |= x == 0, right |= x == w - 1;
                    const bool open = at(x - 1, y) == kBackground || at(x + 1, y) == kBackground ||
                                      at(x, y - 1) == kBackground || at(x, y + 1) == kBackground;
                    const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                    // The outline is derived from the painted pixels themselves and not from the
                    // ellipse formula, so this check is independent of reference_ellipse.
                    ASSERT_EQ(c, open || edge ? clRed : clBlue) << x << ',' << y;
                }
            }
            EXPECT_TRUE(top && bottom && left && right);
            // Smaller boxes may cover their corners. In a 3 x 3 box u = v = -2 gives 72 against
            // 81, so the corner is painted; in a 4 x 4 box u = v = -3 gives 288 against 256, so it
            // is free.
            if (w >= 4 && h >= 4) {
                EXPECT_EQ(at(0, 0), kBackground);  // and by symmetry the other three
            }
        }
    }
}

// --- Both shapes -----------------------------------------------------------------------------

TEST(Shapes, CornersInAnyOrderGiveTheSamePixels) {
    struct Case {
        Shape shape;
        int left, top, right, bottom;
    };
    const std::vector<Case> cases = {
        {Shape::rectangle, 2, 1, 9, 6}, {Shape::rectangle, -2, -1, 3, 4},
        {Shape::ellipse, 1, 1, 11, 7},  {Shape::ellipse, -4, -3, 6, 5},
        {Shape::ellipse, 3, 2, 4, 7},
    };
    for (const Case& c : cases) {
        Surface first(12, 8);
        draw(first.canvas, c.shape, c.left, c.top, c.right, c.bottom);
        const std::string expected = first.str();
        // Makes sure that the figure paints something; two empty pictures would be equal whatever
        // the corner order did.
        ASSERT_NE(expected, Surface(12, 8).str());
        // The three remaining ways to name the same box by two opposite corners.
        for (const auto& [x1, y1, x2, y2] :
             std::vector<std::tuple<int, int, int, int>>{{c.right, c.bottom, c.left, c.top},
                                                         {c.left, c.bottom, c.right, c.top},
                                                         {c.right, c.top, c.left, c.bottom}}) {
            Surface s(12, 8);
            draw(s.canvas, c.shape, x1, y1, x2, y2);
            EXPECT_EQ(s.str(), expected) << x1 << ',' << y1 << ',' << x2 << ',' << y2;
        }
    }
}

// A shape across an edge of a small bitmap shows exactly the part that a big bitmap, holding
// the whole shape, shows at that place; the dirty rectangle bounds just the visible pixels.
TEST(Shapes, AreCutAtEachEdgeOfTheBitmap) {
    struct Case {
        const char* name;
        int x, y;  // top-left corner of the box
    };
    // The boxes are 16 x 11 on a bitmap of side 20. The last two end exactly at an edge: x from
    // -16 to 0, or y from 20, shares no pixel with the bitmap, so an off-by-one in the clipping
    // would show as a stray column or row.
    const std::vector<Case> cases = {
        {"left", -8, 4},          {"right", 12, 3},         {"top", 2, -9},
        {"bottom", 3, 13},        {"top-left", -5, -6},     {"bottom-right", 15, 14},
        {"outside left", -16, 4}, {"outside below", 2, 20},
    };
    // A margin of 20 around the view is enough for the largest overhang: the shifted boxes start
    // at 4 or later and end at 51 or earlier, inside the big bitmap's 60.
    constexpr int kSide = 20, kShift = 20;
    for (Shape shape : {Shape::rectangle, Shape::ellipse}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (shape == Shape::ellipse ? " ellipse" : " rectangle"));
            Surface whole(kSide + 2 * kShift, kSide + 2 * kShift);
            draw(whole.canvas, shape, c.x + kShift, c.y + kShift, c.x + kShift + 16,
                 c.y + kShift + 11);
            Surface cut(kSide, kSide);
            draw(cut.canvas, shape, c.x, c.y, c.x + 16, c.y + 11);
            // The view taken from the big bitmap starts at the shift, so both pictures describe
            // the same positions. Cutting must not move the curve or draw an outline along the
            // cut.
            EXPECT_EQ(cut.str(),
                      render(whole.bitmap, {kShift, kShift, kShift + kSide, kShift + kSide}));
            // Red and blue both differ from the lime background, so the painted pixels are exactly
            // the changed ones and their bounding box must equal the dirty area. It is empty for
            // the two shapes outside.
            EXPECT_EQ(cut.canvas.take_dirty(), painted_area(cut.bitmap));
        }
    }
}

TEST(Shapes, ClipRectangleLimitsDrawingUntilCleared) {
    // Besides a clip inside the bitmap there is one that overlaps its edges, one of width 0, one
    // wholly outside and one over the full int range. An empty clip must block drawing entirely
    // and not be taken as no clip.
    const std::vector<TRect> clips = {{4, 3, 12, 9},
                                      {-5, -5, 3, 100},
                                      {10, 0, 10, 12},
                                      {20, 20, 30, 30},
                                      {kMin, kMin, kMax, kMax}};
    for (const TRect& clip : clips) {
        SCOPED_TRACE(::testing::Message()
                     << clip.left << ',' << clip.top << ',' << clip.right << ',' << clip.bottom);
        Surface unclipped(16, 12);
        Surface clipped(16, 12);
        clipped.canvas.SetClipRect(clip);
        // Both canvases get the same drawings, the colour change included, so the clip is the one
        // difference between them.
        for (TCanvas* c : {&unclipped.canvas, &clipped.canvas}) {
            c->Rectangle(0, 0, 16, 12);
            c->Brush.Color = clWhite;
            c->Ellipse(2, 1, 14, 11);
        }
        const TRect shown = clip.intersected({0, 0, 16, 12});
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inside =
                    x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom;
                ASSERT_EQ(clipped.bitmap.pixel(x, y),
                          inside ? unclipped.bitmap.pixel(x, y) : kBackground)
                    << x << ',' << y;
            }
        // The rectangle fills the whole bitmap and changes every visible pixel, so the dirty area
        // is the visible part of the clip itself.
        EXPECT_EQ(clipped.canvas.take_dirty(), shown);

        // Pen and brush are not touched by clearing the clip, so the blue brush has to be set
        // again before the sequence is repeated. The full rectangle paints over the earlier
        // picture, and the result must match the surface that had no clip.
        clipped.canvas.ClearClipRect();
        clipped.canvas.Brush.Color = clBlue;
        clipped.canvas.Rectangle(0, 0, 16, 12);
        clipped.canvas.Brush.Color = clWhite;
        clipped.canvas.Ellipse(2, 1, 14, 11);
        EXPECT_EQ(clipped.str(), unclipped.str());
    }
}

// Boxes reaching far outside: only the visible rows and spans are worked out, with no overflow.
TEST(Shapes, HugeCoordinates) {
    struct Case {
        const char* name;
        Shape shape;
        int x1, y1, x2, y2;
        std::string expected;
    };
    // When the edges lie outside the view, no outline may appear at the border of the bitmap: the
    // view is pure brush.
    const std::string all_brush =
        picture({"########", "########", "########", "########", "########", "########"});
    const std::string nothing = Surface(8, 6).str();
    // Boxes of the full int range have sides of 2^32 - 1, and the squares for an ellipse of that
    // size exceed 64 bits. Where one edge is inside, the outline must lie at its exact place: a
    // right edge of 6 puts the pen in column 5. The free corner case has its box inside the view
    // but the curve far away from it.
    const std::vector<Case> cases = {
        {"rectangle around", Shape::rectangle, -kHuge, -kHuge, kHuge, kHuge, all_brush},
        {"rectangle of the whole range", Shape::rectangle, kMin, kMin, kMax, kMax, all_brush},
        {"rectangle top edge inside", Shape::rectangle, -kHuge, 2, kHuge, kHuge,
         picture({"........", "........", "oooooooo", "########", "########", "########"})},
        {"rectangle right edge inside", Shape::rectangle, 6, -kHuge, -kHuge, kHuge,
         picture({"#####o..", "#####o..", "#####o..", "#####o..", "#####o..", "#####o.."})},
        {"rectangle below", Shape::rectangle, -kHuge, 6, kHuge, kHuge, nothing},
        {"rectangle left of it", Shape::rectangle, kMin, kMin, 0, kMax, nothing},
        {"ellipse around", Shape::ellipse, -kHuge, -kHuge, kHuge, kHuge, all_brush},
        {"ellipse of the whole range", Shape::ellipse, kMin, kMin, kMax, kMax, all_brush},
        {"ellipse top edge inside", Shape::ellipse, -kHuge, 2, kHuge, kHuge + 2,
         picture({"........", "........", "oooooooo", "########", "########", "########"})},
        {"ellipse bottom edge inside", Shape::ellipse, -kHuge, -kHuge, kHuge, 4,
         picture({"########", "########", "########", "oooooooo", "........", "........"})},
        {"ellipse left edge inside", Shape::ellipse, 2, -kHuge, kHuge + 2, kHuge,
         picture({"..o#####", "..o#####", "..o#####", "..o#####", "..o#####", "..o#####"})},
        {"ellipse's free corner", Shape::ellipse, 0, 0, kHuge, kHuge, nothing},
        {"ellipse above", Shape::ellipse, kMin, kMin, kMax, 0, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(8, 6);
        draw(s.canvas, c.shape, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(s.str(), c.expected);
        // A shape that covers a huge area but shows nothing must also report nothing.
        EXPECT_EQ(s.canvas.take_dirty().empty(), c.expected == nothing);
    }
}

// --- Dirty rectangle -------------------------------------------------------------------------

TEST(Dirty, CollectsWhatWasPaintedUntilTaken) {
    Surface s(20, 20);
    // dirty only reads the area while take_dirty also clears it, which the following pairs of
    // calls rely on.
    EXPECT_TRUE(s.canvas.dirty().empty());
    EXPECT_TRUE(s.canvas.take_dirty().empty());

    // The corners are given in reverse, but the reported rectangle has them in order.
    s.canvas.Rectangle(6, 5, 2, 3);
    EXPECT_EQ(s.canvas.dirty(), (TRect{2, 3, 6, 5}));
    s.canvas.Ellipse(10, 18, 14, 10);
    // The area grows to the bounding box of both drawings, including the gap between them.
    EXPECT_EQ(s.canvas.dirty(), (TRect{2, 3, 14, 18}));
    EXPECT_EQ(s.canvas.take_dirty(), (TRect{2, 3, 14, 18}));
    EXPECT_TRUE(s.canvas.dirty().empty());
    EXPECT_TRUE(s.canvas.take_dirty().empty());

    s.canvas.Rectangle(-5, -4, 3, 2);  // only the visible part counts
    EXPECT_EQ(s.canvas.take_dirty(), (TRect{0, 0, 3, 2}));
    s.canvas.SetClipRect({1, 1, 5, 5});
    // The top-left corner of the clip lies outside the disc and stays unpainted. The disc still
    // reaches row 1 and column 1 elsewhere, so the bounding box is the whole clip.
    s.canvas.Ellipse(0, 0, 16, 16);
    EXPECT_EQ(s.canvas.take_dirty(), (TRect{1, 1, 5, 5}));
}

TEST(Dirty, ShapesThatPaintNothingLeaveItAlone) {
    const std::vector<std::tuple<const char*, Shape, int, int, int, int>> empties = {
        {"flat rectangle", Shape::rectangle, 5, 5, 9, 5},
        {"thin rectangle", Shape::rectangle, 5, 5, 5, 9},
        {"flat ellipse", Shape::ellipse, 3, 3, 9, 3},
        {"rectangle outside", Shape::rectangle, 30, 30, 40, 40},
        {"ellipse outside", Shape::ellipse, -10, -10, -2, -2},
        {"ellipse outside the clip", Shape::ellipse, 12, 12, 18, 18},
    };
    for (const auto& [name, shape, x1, y1, x2, y2] : empties) {
        SCOPED_TRACE(name);
        Surface s(20, 20);
        // The dirty area is filled first and not taken, so a later shape that paints nothing has
        // something it could spoil. Setting the clip must not discard it either.
        s.canvas.Rectangle(2, 3, 6, 5);
        const std::string before = s.str();
        s.canvas.SetClipRect({0, 0, 10, 10});
        draw(s.canvas, shape, x1, y1, x2, y2);
        EXPECT_EQ(s.str(), before);
        EXPECT_EQ(s.canvas.take_dirty(), (TRect{2, 3, 6, 5}));
    }
}

// Repainting pixels in the colour they have is no change, so that nothing is flushed for it: the
// run erases bars that are already erased at every step.
TEST(Dirty, CountsOnlyPixelsThatChangeColour) {
    struct Case {
        const char* name;
        TColor pen, brush;
        Shape shape;
        TRect box;
        TRect expected;
    };
    // Drawn first, then taken: a red-outlined blue rectangle over 2,3 - 12,9.
    const TRect first{2, 3, 12, 9};
    // The last case shows how exact the area is. The new box ends with row 8, where its red
    // outline falls on the red bottom edge of the first rectangle, so that row does not change and
    // the expected bottom is 8 and not 9. In the disc case the blue over blue is no change, yet
    // the changed pixels around it still span the whole box.
    const std::vector<Case> cases = {
        {"the same rectangle again", clRed, clBlue, Shape::rectangle, first, {}},
        {"lime over the lime around it", clLime, clLime, Shape::rectangle, {12, 0, 20, 20}, {}},
        {"lime disc on lime", clLime, clLime, Shape::ellipse, {12, 9, 20, 20}, {}},
        {"the outline kept, the inside erased", clRed, clLime, Shape::rectangle, first,
         {3, 4, 11, 8}},
        {"all erased", clLime, clLime, Shape::rectangle, {0, 0, 20, 20}, first},
        {"a disc over the rectangle's corner", clBlue, clBlue, Shape::ellipse, {8, 6, 16, 14},
         {8, 6, 16, 14}},
        {"the inside in blue again, the outline in red", clRed, clBlue, Shape::rectangle,
         {4, 5, 10, 9}, {4, 5, 10, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(20, 20);
        draw(s.canvas, Shape::rectangle, first.left, first.top, first.right, first.bottom);
        // Drops the area of the first rectangle, so that the rest measures the second drawing
        // alone.
        s.canvas.take_dirty();
        s.canvas.Pen.Color = c.pen;
        s.canvas.Brush.Color = c.brush;
        draw(s.canvas, c.shape, c.box.left, c.box.top, c.box.right, c.box.bottom);
        EXPECT_EQ(s.canvas.dirty(), c.expected);
        // One drawing gives at most one rectangle, and no change gives an empty list, not a list
        // with an empty rectangle.
        EXPECT_EQ(s.canvas.dirty_rects(), c.expected.empty() ? std::vector<TRect>{}
                                                             : std::vector<TRect>{c.expected});
    }
}

// Distant changes stay apart, changes that overlap or touch become one rectangle, and beyond
// eight rectangles the bounding box stands for them all.
TEST(Dirty, RectanglesKeepDistantChangesApart) {
    Surface s(100, 20);
    s.canvas.Rectangle(0, 0, 4, 4);
    s.canvas.Ellipse(20, 10, 28, 18);
    EXPECT_EQ(s.canvas.dirty_rects(), (std::vector<TRect>{{0, 0, 4, 4}, {20, 10, 28, 18}}));
    // The two boxes share the line x = 4 but no pixel, and that is enough to merge them into {0,
    // 0, 8, 6}.
    s.canvas.Rectangle(4, 2, 8, 6);  // touches the first
    // The new box meets only the second entry, {20, 10, 28, 18}, which grows to {20, 2, 30, 18};
    // the first entry is left alone.
    s.canvas.Rectangle(26, 2, 30, 11);  // overlaps the disc
    EXPECT_EQ(s.canvas.dirty_rects(), (std::vector<TRect>{{0, 0, 8, 6}, {20, 2, 30, 18}}));
    EXPECT_EQ(s.canvas.dirty(), (TRect{0, 0, 30, 18}));
    // Taking returns the bounding box of the list and empties the list with it.
    EXPECT_EQ(s.canvas.take_dirty(), (TRect{0, 0, 30, 18}));
    EXPECT_TRUE(s.canvas.dirty_rects().empty());

    // Eight boxes, 4 wide with gaps of 4 or more between them; the last is {72, 5, 76, 9}. They
    // fill the list to its limit without merging.
    for (int k = 0; k < 8; ++k) s.canvas.Rectangle(10 * k + 2, 5, 10 * k + 6, 9);
    EXPECT_EQ(s.canvas.dirty_rects().size(), 8u);
    // The ninth separate box exceeds the limit, so the list collapses to a single rectangle from
    // (2, 5) to (96, 19).
    s.canvas.Rectangle(92, 15, 96, 19);
    EXPECT_EQ(s.canvas.dirty_rects(), (std::vector<TRect>{{2, 5, 96, 19}}));
}

// A rectangle painted in one colour is known to hold it, so painting it again reads nothing;
// every other way of writing pixels must make the canvas look again.
TEST(Dirty, AreaPaintedInOneColourIsPaintedAgainAfterAnyWrite) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing; what they write
        // to comes in as arguments.
        void (*write)(Surface& s, TCanvas& other);
        TRect written;  // what repainting the area in lime must change back
    };
    // The area is {2, 3, 12, 9}, and written is the part of the write that falls inside it. The
    // outlined rectangle from (0, 0) to (5, 5) has its blue at 1 to 3 on both axes, of which
    // columns 2 and 3 of row 3 lie in the area, hence {2, 3, 4, 4}.
    const std::vector<Case> cases = {
        {"a pixel set", [](Surface& s, TCanvas&) { s.bitmap.set_pixel(5, 4, clRed); },
         {5, 4, 6, 5}},
        {"a fill", [](Surface& s, TCanvas&) { s.bitmap.fill({6, 6, 8, 7}, clBlue); },
         {6, 6, 8, 7}},
        {"a resize", [](Surface& s, TCanvas&) { s.bitmap.resize(20, 20, clBlue); },
         {2, 3, 12, 9}},
        {"a disc", [](Surface& s, TCanvas&) {
             s.canvas.Pen.Color = s.canvas.Brush.Color = clBlue;
             s.canvas.Ellipse(9, 7, 13, 11);
         },
         {9, 7, 12, 9}},
        {"an outlined rectangle", [](Surface& s, TCanvas&) {
             s.canvas.Brush.Color = clBlue;
             s.canvas.Rectangle(0, 0, 5, 5);
         },
         {2, 3, 4, 4}},  // the blue inside; the outline is lime
        {"another canvas on the bitmap", [](Surface&, TCanvas& other) {
             // This write does not pass through the first canvas at all, so what that canvas knows
             // about an area has to depend on the state of the bitmap, not on its own drawings.
             other.Pen.Color = other.Brush.Color = clRed;
             other.Rectangle(10, 8, 11, 9);
         },
         {10, 8, 11, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(20, 20);
        TCanvas other(s.bitmap);
        s.canvas.Pen.Color = s.canvas.Brush.Color = clLime;
        // Drawn twice in lime on lime: the first call establishes that the area has one colour and
        // the second repeats it. Neither changes a pixel, so nothing may be dirty.
        s.canvas.Rectangle(2, 3, 12, 9);
        s.canvas.Rectangle(2, 3, 12, 9);
        EXPECT_TRUE(s.canvas.take_dirty().empty());
        c.write(s, other);
        // Some of the writes go through this canvas and leave a dirty area of their own, which
        // must not be mixed with that of the repaint.
        s.canvas.take_dirty();
        // Two of the writes change the colours of this canvas, so lime is set again before the
        // repaint.
        s.canvas.Pen.Color = s.canvas.Brush.Color = clLime;
        s.canvas.Rectangle(2, 3, 12, 9);
        EXPECT_EQ(s.canvas.take_dirty(), c.written);
        // The whole area must be lime once more, as on an untouched surface of its size, 10 x 6.
        EXPECT_EQ(render(s.bitmap, {2, 3, 12, 9}), render(Surface(10, 6).bitmap));
    }
}

// --- Against a reference -------------------------------------------------------------------

// Every pixel worked out on its own from the definitions, with none of the canvas's shortcuts.
class ReferenceCanvas {
public:
    ReferenceCanvas(int width, int height)
        : width_(width), height_(height), pixels_(std::size_t(width) * height, kBackground) {}

    TColor pen = clRed, brush = clBlue;
    // Rectangles whose union may be painted. An empty list means no limit, which is different from
    // a list of empty rectangles, where nothing is shown.
    std::vector<TRect> clips;  // none: the bitmap only
    TRect dirty;

    // The index is not checked; callers pass positions inside the canvas.
    TColor pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
    void set_pixel(int x, int y, TColor c) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[std::size_t(y) * width_ + x] = c;
    }
    // Like a direct write to the bitmap, this ignores the clips and leaves dirty unchanged.
    void fill(const TRect& r, TColor c) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) set_pixel(x, y, c);
    }
    void draw(Shape shape, int x1, int y1, int x2, int y2) {
        // The smaller coordinates and the absolute differences make the result independent of the
        // corner order.
        const int left = std::min(x1, x2), top = std::min(y1, y2);
        const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (!shown(x, y)) continue;
                const int u = x - left, v = y - top;
                char what = '.';
                if (shape == Shape::ellipse) {
                    what = reference_ellipse(w, h, u, v);
                } else if (u >= 0 && v >= 0 && u < w && v < h) {
                    // The first and last row and column of the box take the pen, the rest the
                    // brush. In a box one pixel wide, u is both 0 and w - 1, so it is pen
                    // throughout.
                    what = u == 0 || v == 0 || u == w - 1 || v == h - 1 ? 'o' : '#';
                }
                if (what == '.') continue;
                const TColor c = what == 'o' ? pen : brush;
                // The old colour has to be compared before set_pixel overwrites it; afterwards no
                // pixel would count as changed.
                if (pixel(x, y) != c) dirty = dirty.united({x, y, x + 1, y + 1});
                set_pixel(x, y, c);
            }
        }
    }

private:
    bool shown(int x, int y) const {
        if (clips.empty()) return true;
        // One match is enough, and a pixel in two overlapping clips is still painted once, since
        // draw visits each position a single time.
        for (const TRect& c : clips)
            if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
        return false;
    }

    int width_, height_;
    std::vector<TColor> pixels_;
};

// Long random runs of drawings in few colours, many of them repeated as a run repeats its
// erasing, mixed with direct writes, clips and a second canvas: after each, the pixels and the
// dirty rectangle are those of the reference.
TEST(Shapes, RandomDrawingsMatchTheReference) {
    constexpr int kWidth = 40, kHeight = 30;
    const TColor colours[] = {clLime, clBlue, clRed};
    // The seed is fixed, so a failing run and step can be reproduced with the same standard
    // library.
    std::mt19937 random(20261220);
    // Both ends are inclusive, so pick(0, 4) == 0 holds about one time in five.
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int run = 0; run < 40; ++run) {
        Surface s(kWidth, kHeight);
        // Shares the bitmap with the first canvas, so each of them paints over what the other may
        // remember about an area.
        TCanvas second(s.bitmap);
        ReferenceCanvas reference(kWidth, kHeight);
        // A few boxes drawn again and again, as the bars and the ball are.
        std::vector<TRect> boxes;
        for (int k = 0; k < 4; ++k) {
            // Boxes may begin up to 6 pixels outside the left and top, reach past the right and
            // bottom, or have a side of 0.
            const int x = pick(-6, kWidth), y = pick(-6, kHeight);
            boxes.push_back({x, y, x + pick(0, 20), y + pick(0, 20)});
        }
        for (int step = 0; step < 150; ++step) {
            SCOPED_TRACE(::testing::Message() << "run " << run << ", step " << step);
            // The canvas is chosen before the action, but direct writes and clip changes do not
            // use it; clips are set on the first canvas alone.
            TCanvas& canvas = pick(0, 4) == 0 ? second : s.canvas;
            const int what = pick(0, 19);
            if (what == 0) {
                const int x = pick(0, kWidth - 1), y = pick(0, kHeight - 1);
                const TColor c = colours[pick(0, 2)];
                // Written straight to the bitmap, without either canvas taking part. The next
                // drawings must see the new colour.
                s.bitmap.set_pixel(x, y, c);
                reference.set_pixel(x, y, c);
                continue;
            }
            if (what == 1) {
                const TRect r = boxes[pick(0, 3)];
                const TColor c = colours[pick(0, 2)];
                s.bitmap.fill(r, c);
                reference.fill(r, c);
                continue;
            }
            if (what == 2) {  // two clip rectangles side by side, or none
                const int split = pick(0, kWidth);
                std::vector<TRect> clips;
                if (pick(0, 1)) {
                    // The two clips meet at split without sharing a pixel. Depending on the
                    // numbers drawn, either may be empty or lie partly outside the bitmap, and
                    // their heights differ, so a shape can be cut differently on the two sides.
                    clips = {{pick(-5, split), pick(-5, 10), split, pick(10, kHeight + 5)},
                             {split, pick(-5, 10), pick(split, kWidth + 5), pick(10, kHeight + 5)}};
                    s.canvas.SetClipRects(clips);
                } else {
                    s.canvas.ClearClipRect();
                }
                // The list stays empty when the clip was cleared, which the reference reads as no
                // limit.
                reference.clips = clips;
                continue;
            }
            canvas.Pen.Color = colours[pick(0, 2)];
            // The brush equals the pen in two cases out of three, plus the times the random choice
            // happens to agree. Rectangles in a single colour are thus frequent, which is the case
            // where a repeat can be skipped.
            canvas.Brush.Color = pick(0, 2) == 0 ? colours[pick(0, 2)] : canvas.Pen.Color;
            TRect box = boxes[pick(0, 3)];
            // One time in four a new box replaces the repeated one, so areas also get overwritten
            // in part.
            if (pick(0, 3) == 0) {
                const int x = pick(-6, kWidth), y = pick(-6, kHeight);
                box = {x, y, x + pick(0, 24), y + pick(0, 24)};
            }
            const Shape shape = pick(0, 2) == 0 ? Shape::ellipse : Shape::rectangle;
            // Kept so that the clips can be put back once the reference has drawn for the
            // unclipped second canvas.
            const std::vector<TRect> clips = reference.clips;
            if (&canvas == &second) reference.clips.clear();  // the second canvas is not clipped
            reference.pen = canvas.Pen.Color;
            reference.brush = canvas.Brush.Color;
            // Cleared on the reference here and on the canvas by take_dirty below, so both areas
            // cover this one drawing.
            reference.dirty = {};
            // The bottom comes before the top, the corner order used for the ball and the bars'
            // discs alike; the reference and the canvas receive the same arguments.
            reference.draw(shape, box.left, box.bottom, box.right, box.top);
            reference.clips = clips;
            canvas.take_dirty();
            draw(canvas, shape, box.left, box.bottom, box.right, box.top);
            ASSERT_EQ(canvas.take_dirty(), reference.dirty);
            // The whole bitmap is compared after each drawing, so an error is reported at the step
            // that caused it and not when a later shape uncovers it.
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    ASSERT_EQ(s.bitmap.pixel(x, y), reference.pixel(x, y)) << x << ',' << y;
        }
    }
}

}  // namespace
