#include "views/board_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/simulation.h"
#include "platform/canvas.h"

namespace {

using platform::Bitmap;
using platform::clBlack;
using platform::clBlue;
using platform::clLime;
using platform::clRed;
using platform::TCanvas;
using platform::TColor;

constexpr int kSide = 300;

struct Point {
    int x, y;
};

// The peg rows of the designed board, lowest first: y, x of the leftmost peg, number of pegs
// (30 apart).
struct PegRow {
    int y, first_x, count;
};
const std::vector<PegRow> kPegRows = {
    {270, 30, 9},  {240, 45, 8}, {210, 60, 7}, {180, 75, 6}, {150, 90, 5},
    {120, 105, 4}, {90, 120, 3}, {60, 135, 2}, {30, 150, 1},
};

std::vector<Point> peg_centres() {
    std::vector<Point> centres;
    for (const PegRow& row : kPegRows)
        for (int j = 0; j < row.count; ++j) centres.push_back({row.first_x + 30 * j, row.y});
    return centres;
}

std::string colour_name(TColor c) {
    switch (c) {
        case clLime:
            return "lime";
        case clRed:
            return "red";
        case clBlue:
            return "blue";
        case clBlack:
            return "black";
        default:
            return "other";
    }
}

int count(const Bitmap& b, TColor c) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += b.pixel(x, y) == c;
    return n;
}

// The colour of the 1-pixel frame, or "mixed" when its pixels differ.
std::string frame_colour(const Bitmap& b) {
    const TColor first = b.pixel(0, 0);
    for (int i = 0; i < b.width(); ++i)
        for (TColor c :
             {b.pixel(i, 0), b.pixel(i, b.height() - 1), b.pixel(0, i), b.pixel(b.width() - 1, i)})
            if (c != first) return "mixed";
    return colour_name(first);
}

bool same_pixels(const Bitmap& a, const Bitmap& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// A new canvas on a board of the designed size, measured.
struct Board {
    Bitmap bitmap{kSide, kSide};
    TCanvas canvas{bitmap};
    model::Simulation s;
    Board() { s.mesurer_zones(kSide, kSide, 300, 100); }
};

TEST(BoardView, FirstBoardIsLimeWithBlackFrameAnd45RedDiscsAtThePegCentres) {
    Board b;
    views::dessiner_planche(b.canvas, b.s);

    EXPECT_EQ(frame_colour(b.bitmap), "black");
    EXPECT_EQ(b.bitmap.pixel(1, 1), clLime);
    EXPECT_EQ(b.bitmap.pixel(298, 298), clLime);

    // One disc alone, to know how many pixels a 16 x 16 disc covers.
    Bitmap lone(kSide, kSide, clLime);
    TCanvas lone_canvas(lone);
    lone_canvas.Pen.Color = clRed;
    lone_canvas.Brush.Color = clRed;
    lone_canvas.Ellipse(142, 38, 158, 22);
    const int disc = count(lone, clRed);

    const std::vector<Point> centres = peg_centres();
    ASSERT_EQ(centres.size(), 45u);
    for (const Point& p : centres) {
        SCOPED_TRACE("peg at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
        EXPECT_EQ(b.bitmap.pixel(p.x, p.y), clRed);
        // The disc spans x - 8 .. x + 7 and y - 8 .. y + 7 through its middle.
        EXPECT_EQ(b.bitmap.pixel(p.x - 8, p.y), clRed);
        EXPECT_EQ(b.bitmap.pixel(p.x + 7, p.y), clRed);
        EXPECT_EQ(b.bitmap.pixel(p.x, p.y - 8), clRed);
        EXPECT_EQ(b.bitmap.pixel(p.x, p.y + 7), clRed);
        EXPECT_EQ(b.bitmap.pixel(p.x - 9, p.y), clLime);
        EXPECT_EQ(b.bitmap.pixel(p.x + 8, p.y), clLime);
        EXPECT_EQ(b.bitmap.pixel(p.x, p.y - 9), clLime);
        EXPECT_EQ(b.bitmap.pixel(p.x, p.y + 8), clLime);
        // Half way to the next peg of the row, and half way up to the row above.
        EXPECT_EQ(b.bitmap.pixel(p.x + 15, p.y), clLime);
        EXPECT_EQ(b.bitmap.pixel(p.x, p.y - 15), clLime);
    }
    EXPECT_EQ(count(b.bitmap, clRed), 45 * disc) << "red outside the 45 discs";
    EXPECT_EQ(count(b.bitmap, clRed) + count(b.bitmap, clLime) + 4 * (kSide - 1), kSide * kSide)
        << "a colour other than the frame, lime and red";

    EXPECT_EQ(b.s.x_bille, 150);
    EXPECT_EQ(b.s.y_bille, 30);
    EXPECT_EQ(b.canvas.Pen.Color, clRed);
    EXPECT_EQ(b.canvas.Brush.Color, clRed);
}

// The frame of a background takes the pen colour that the last drawing on the canvas left.
TEST(BoardView, FrameOfTheNextBackgroundShowsThePenLeftByTheLastDrawing) {
    struct Case {
        std::string last_drawing;
        void (*draw)(TCanvas&, model::Simulation&);
        std::string frame;
    };
    const std::vector<Case> cases = {
        {"the board", [](TCanvas&, model::Simulation&) {}, "red"},
        {"the ball in blue",
         [](TCanvas& c, model::Simulation& s) {
             s.position_depart(9);
             views::dessiner_bille(c, s, clBlue);
         },
         "blue"},
        {"the ball erased",
         [](TCanvas& c, model::Simulation& s) {
             s.position_depart(9);
             views::dessiner_bille(c, s, clBlue);
             views::effacer_bille(c, s);
         },
         "lime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("after " + c.last_drawing);
        Board b;
        views::dessiner_planche(b.canvas, b.s);
        c.draw(b.canvas, b.s);
        views::dessiner_fond_planche(b.canvas, b.s);
        EXPECT_EQ(frame_colour(b.bitmap), c.frame);
        EXPECT_EQ(b.bitmap.pixel(150, 150), clLime);
        views::dessiner_pions(b.canvas, b.s);
        EXPECT_EQ(frame_colour(b.bitmap), c.frame) << "the pegs reach the frame";
    }
}

TEST(BoardView, BallAtHeightNineFillsItsDiscBoxAndTouchesTheTopPegWithoutCoveringIt) {
    Board b;
    views::dessiner_planche(b.canvas, b.s);
    b.s.position_depart(9);
    ASSERT_EQ(b.s.x_bille, 150);
    ASSERT_EQ(b.s.y_bille, 14);
    views::dessiner_bille(b.canvas, b.s, clBlue);
    EXPECT_EQ(b.canvas.Pen.Color, clBlue);
    EXPECT_EQ(b.canvas.Brush.Color, clBlue);

    int left = kSide, right = -1, top = kSide, bottom = -1;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (b.bitmap.pixel(x, y) == clBlue) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The box (142, 22)-(158, 6), the right and bottom edges left out.
    EXPECT_EQ(left, 142);
    EXPECT_EQ(right, 157);
    EXPECT_EQ(top, 6);
    EXPECT_EQ(bottom, 21);
    // The ball's lowest row lies directly on the top peg's highest row.
    EXPECT_EQ(b.bitmap.pixel(150, 21), clBlue);
    EXPECT_EQ(b.bitmap.pixel(150, 22), clRed);

    Board only_pegs;
    views::dessiner_planche(only_pegs.canvas, only_pegs.s);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (only_pegs.bitmap.pixel(x, y) == clRed) {
                ASSERT_EQ(b.bitmap.pixel(x, y), clRed) << "ball over the peg at " << x << ", " << y;
            }
}

// Every place where the ball comes to rest in a drop: on a peg (the starts are the leftmost
// pegs' places) or on the landing line.
std::vector<Point> resting_positions() {
    std::vector<Point> places;
    for (int e = 1; e <= 9; ++e) {
        model::Simulation s;
        s.mesurer_zones(kSide, kSide, 300, 100);
        s.position_depart(e);
        places.push_back({s.x_bille, s.y_bille});
    }
    for (const Point& p : peg_centres()) places.push_back({p.x, p.y - 16});
    for (int k = 0; k < 10; ++k) places.push_back({15 + 30 * k, 284});
    return places;
}

TEST(BoardView, ErasingTheBallAtEveryRestingPlaceLeavesTheBoardWhole) {
    Board pristine;
    views::dessiner_planche(pristine.canvas, pristine.s);

    Board b;
    views::dessiner_planche(b.canvas, b.s);
    for (const Point& p : resting_positions()) {
        SCOPED_TRACE("ball at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
        b.s.x_bille = p.x;
        b.s.y_bille = p.y;
        views::dessiner_bille(b.canvas, b.s, clBlue);
        ASSERT_EQ(b.bitmap.pixel(p.x, p.y), clBlue);
        views::effacer_bille(b.canvas, b.s);
        EXPECT_EQ(b.canvas.Pen.Color, clLime);
        EXPECT_EQ(b.canvas.Brush.Color, clLime);
        ASSERT_TRUE(same_pixels(b.bitmap, pristine.bitmap)) << "the erased ball bit the board";
    }
}

TEST(BoardView, ErasingTheBallOverAPegOfALowerBoardLeavesALimeBite) {
    // On a board 150 high the rows are 15 apart, less than the ball's side: at its start of
    // height 8 the ball overlaps the top peg.
    constexpr int kHeight = 150;
    Bitmap bitmap(kSide, kHeight);
    TCanvas canvas(bitmap);
    model::Simulation s;
    s.mesurer_zones(kSide, kHeight, 300, 100);
    views::dessiner_planche(canvas, s);
    s.position_depart(8);

    Bitmap ball(kSide, kHeight, clLime);
    TCanvas ball_canvas(ball);
    views::dessiner_bille(ball_canvas, s, clBlue);

    Bitmap pegs(kSide, kHeight);  // the same board, never touched by the ball
    TCanvas pegs_canvas(pegs);
    model::Simulation untouched = s;
    views::dessiner_planche(pegs_canvas, untouched);

    views::effacer_bille(canvas, s);
    int bitten = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (pegs.pixel(x, y) != clRed) continue;
            const bool under_ball = ball.pixel(x, y) == clBlue;
            bitten += under_ball;
            EXPECT_EQ(bitmap.pixel(x, y), under_ball ? clLime : clRed) << x << ", " << y;
        }
    EXPECT_GT(bitten, 0) << "the ball should overlap a peg at this size";
}

TEST(BoardView, BoardsSmallerThanSixPixelsStillDraw) {
    struct Case {
        int width, height;
        Point last_peg;  // where the peg loop leaves the ball
    };
    const std::vector<Case> cases = {
        {5, 5, {0, 5}},      // both steps 0: every peg on the bottom-left corner
        {300, 5, {150, 5}},  // rows collapse onto the bottom edge
        {5, 300, {0, 30}},   // columns collapse onto the left edge
        {0, 0, {0, 0}},      // nothing to draw on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Bitmap bitmap(c.width, c.height, clBlack);
        TCanvas canvas(bitmap);
        model::Simulation s;
        s.mesurer_zones(c.width, c.height, 300, 100);
        views::dessiner_planche(canvas, s);
        EXPECT_EQ(s.x_bille, c.last_peg.x);
        EXPECT_EQ(s.y_bille, c.last_peg.y);
        EXPECT_EQ(canvas.Pen.Color, clRed);
        if (c.width > 0 && c.height > 0) {
            // The last peg, as far as it lies inside the box.
            EXPECT_EQ(bitmap.pixel(std::min(c.last_peg.x, c.width - 1),
                                   std::min(c.last_peg.y, c.height - 1)),
                      clRed);
        }
    }
}

}  // namespace
