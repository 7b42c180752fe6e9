// Board and histogram geometry: measuring, pegs, the ball's start and moves, discs and bars.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/simulation.h"

namespace {

using model::Corners;
using model::Simulation;

constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

// The designed paint boxes: board 300 x 300, histogram 300 x 100.
class DesignedBoard : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test and calls SetUp before its body, so a
    // test may move the ball without affecting the next one. Measuring has to come first, because
    // it sets the steps of 30, the radius of 8 and the bar width of 30 that the expected positions
    // rest on.
    void SetUp() override { s.mesurer_zones(300, 300, 300, 100); }
    Simulation s;
};

TEST(MesurerZones, SetsEveryMetricAndNothingElse) {
    Simulation s;
    // These values are set before measuring, so a mesurer_zones that moved the ball or cleared a
    // count would show up below.
    s.x_bille = 150;
    s.y_bille = 30;
    s.effectifs[3] = 7;
    // 301 and 305 are deliberately not multiples of ten: 30.1 and 30.5 both give a step of 30,
    // while the sizes themselves are kept as passed.
    s.mesurer_zones(300, 301, 305, 100);
    EXPECT_EQ(s.largeur_planche, 300);
    EXPECT_EQ(s.hauteur_planche, 301);
    EXPECT_EQ(s.pas_x, 30);
    EXPECT_EQ(s.pas_y, 30);
    EXPECT_EQ(s.rayon, 8);
    EXPECT_EQ(s.largeur_histo, 305);
    EXPECT_EQ(s.hauteur_histo, 100);
    EXPECT_EQ(s.largeur_barre, 30);
    EXPECT_EQ(s.x_bille, 150);
    EXPECT_EQ(s.y_bille, 30);
    EXPECT_EQ(s.effectifs[3], 7);

    // Measuring again with the same sizes must give the same metrics, so nothing may accumulate
    // from one call to the next.
    const Simulation first = s;
    s.mesurer_zones(300, 301, 305, 100);
    EXPECT_EQ(s.pas_x, first.pas_x);
    EXPECT_EQ(s.pas_y, first.pas_y);
    EXPECT_EQ(s.largeur_barre, first.largeur_barre);
}

// size / 10 rounded halves to even; the same rule for pas_x, pas_y and largeur_barre.
TEST(MesurerZones, StepsAreTenthsRoundedHalfToEven) {
    struct Case {
        std::int32_t size, step;
    };
    // A tie goes to the even neighbour: 25 gives 2.5 and then 2, 35 gives 3.5 and then 4, and
    // negative sizes mirror this. The int32 ends check that large values are still rounded and not
    // cut: 214748364.7 becomes 214748365.
    const std::vector<Case> cases = {
        {0, 0},       {1, 0},          {4, 0},           {5, 0},  // 0.5 -> 0
        {6, 1},       {15, 2},         {25, 2},          {35, 4},         {300, 30},
        {305, 30},    {310, 31},       {315, 32},        {-25, -2},       {-35, -4},
        {-6, -1},     {int_max, 214748365}, {int_min, -214748365},
    };
    for (const Case& c : cases) {
        Simulation s;
        s.mesurer_zones(c.size, c.size, c.size, c.size);
        EXPECT_EQ(s.pas_x, c.step) << "size " << c.size;
        EXPECT_EQ(s.pas_y, c.step) << "size " << c.size;
        EXPECT_EQ(s.largeur_barre, c.step) << "size " << c.size;
    }
}

TEST_F(DesignedBoard, PegCentres) {
    struct Row {
        int i;
        std::int32_t y;
        std::vector<std::int32_t> xs;
    };
    // Row i lies at y = 300 - 30 * i and holds 10 - i pegs, 30 apart, the first at x = 30 + 15 *
    // (i - 1). Row 4, for example, is at y 180 and starts at x 75.
    const std::vector<Row> rows = {
        {1, 270, {30, 60, 90, 120, 150, 180, 210, 240, 270}},
        {2, 240, {45, 75, 105, 135, 165, 195, 225, 255}},
        {3, 210, {60, 90, 120, 150, 180, 210, 240}},
        {4, 180, {75, 105, 135, 165, 195, 225}},
        {5, 150, {90, 120, 150, 180, 210}},
        {6, 120, {105, 135, 165, 195}},
        {7, 90, {120, 150, 180}},
        {8, 60, {135, 165}},
        {9, 30, {150}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(model::peg_y(s, row.i), row.y) << "row " << row.i;
        // Rows and pegs are numbered from 1, the vector from 0, hence the j - 1 below.
        for (std::size_t j = 1; j <= row.xs.size(); ++j) {
            EXPECT_EQ(model::peg_x(s, row.i, static_cast<int>(j)), row.xs[j - 1])
                << "row " << row.i << " peg " << j;
        }
    }
}

TEST_F(DesignedBoard, StartingPositionsAndTheirDiscBoxes) {
    struct Case {
        std::int32_t e, x, y;
        Corners box;
    };
    // The ball starts over the first peg of row e, two radii above its centre, so the two discs
    // just touch. For height 4 that is x 75 and y 180 - 16 = 164; the box then runs from the
    // bottom-left corner (67, 172) to the top-right one (83, 156).
    const std::vector<Case> cases = {
        {1, 30, 254, {22, 262, 38, 246}},   {2, 45, 224, {37, 232, 53, 216}},
        {3, 60, 194, {52, 202, 68, 186}},   {4, 75, 164, {67, 172, 83, 156}},
        {5, 90, 134, {82, 142, 98, 126}},   {6, 105, 104, {97, 112, 113, 96}},
        {7, 120, 74, {112, 82, 128, 66}},   {8, 135, 44, {127, 52, 143, 36}},
        {9, 150, 14, {142, 22, 158, 6}},
    };
    for (const Case& c : cases) {
        s.position_depart(c.e);
        EXPECT_EQ(s.x_bille, c.x) << "height " << c.e;
        EXPECT_EQ(s.y_bille, c.y) << "height " << c.e;
        EXPECT_EQ(model::disc_box(s, s.x_bille, s.y_bille), c.box) << "height " << c.e;
    }
}

// Moves a ball from height e, its `right` right steps first, then the left ones, or the other
// way round; every order ends at the same place.
void drop(Simulation& s, std::int32_t e, std::int32_t right, bool rights_first) {
    s.position_depart(e);
    for (std::int32_t step = 0; step < e; ++step) {
        // With e = 5 and right = 2, the right steps are steps 0 and 1 when they come first, and
        // steps 3 and 4 when they come last.
        const bool goes_right = rights_first ? step < right : step >= e - right;
        s.avancer_bille(goes_right ? 1 : -1);
    }
}

TEST_F(DesignedBoard, EveryDropLandsOnTheLineAboveTheMiddleOfItsBar) {
    for (std::int32_t e = 1; e <= 9; ++e) {
        for (std::int32_t k = 0; k <= e; ++k) {
            for (bool rights_first : {true, false}) {
                drop(s, e, k, rights_first);
                // A step moves the ball 15 sideways and 30 down. From height 4 with 3 rights: x =
                // 75 + 45 - 15 = 105 = 15 + 30 * 3, and y = 164 + 120 = 284.
                EXPECT_EQ(s.x_bille, 15 + 30 * k) << "height " << e << " bin " << k;
                EXPECT_EQ(s.y_bille, 284) << "height " << e << " bin " << k;
                const Corners bar = model::bar_rect(s, k, 0);
                EXPECT_EQ((bar.x1 + bar.x2) / 2, s.x_bille);
            }
        }
    }
}

TEST(OddStep, RowsShiftByTheTruncatedHalfStep) {
    Simulation s;
    s.mesurer_zones(310, 300, 300, 100);
    ASSERT_EQ(s.pas_x, 31);
    EXPECT_EQ(model::peg_x(s, 1, 1), 31);
    EXPECT_EQ(model::peg_x(s, 2, 1), 46);  // shifted by 15, not 15.5
    EXPECT_EQ(model::peg_x(s, 2, 2), 77);
    EXPECT_EQ(model::peg_x(s, 9, 1), 151);
    for (std::int32_t e = 1; e <= 9; ++e) {
        for (std::int32_t k = 0; k <= e; ++k) {
            drop(s, e, k, true);
            // Ball moves use the truncated half-step as well, so neighbouring bins stay 30 apart
            // although pas_x is 31. From height 1 the ball starts at 31 and ends at 16 or 46.
            EXPECT_EQ(s.x_bille, 16 + 30 * k) << "height " << e << " bin " << k;
        }
    }

    // The half-step is truncated toward zero for a negative step too.
    s.mesurer_zones(-310, 300, 300, 100);
    ASSERT_EQ(s.pas_x, -31);
    EXPECT_EQ(model::peg_x(s, 2, 1), -46);
}

TEST(TinyBoard, AllPegsOfARowCollapseOntoOnePoint) {
    for (std::int32_t size = 0; size <= 5; ++size) {
        Simulation s;
        s.mesurer_zones(size, size, size, size);
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(model::peg_y(s, i), size);
            for (int j = 1; j <= 10 - i; ++j) {
                EXPECT_EQ(model::peg_x(s, i, j), 0) << "size " << size;
            }
        }
    }
}

// Heights far outside 1..9 still follow the formulas, wrapping as 32-bit integers.
TEST_F(DesignedBoard, ExtremeHeightsAndMovesWrap) {
    // x is 15 * (e + 1): 15 * 2^31 leaves 2^31 modulo 2^32, which reads as int_min. In y, 30 *
    // int_max wraps to -30, so 300 + 30 - 16 = 314.
    s.position_depart(int_max);
    EXPECT_EQ(s.x_bille, int_min);
    EXPECT_EQ(s.y_bille, 314);
    s.position_depart(int_min);
    EXPECT_EQ(s.x_bille, -2147483633);
    EXPECT_EQ(s.y_bille, 284);

    // Adding 15 to int_max lands 14 above int_min; y passes the same end by 20.
    s.x_bille = int_max;
    s.y_bille = int_max - 10;
    s.avancer_bille(1);
    EXPECT_EQ(s.x_bille, -2147483634);
    EXPECT_EQ(s.y_bille, -2147483629);
    s.x_bille = int_min;
    s.avancer_bille(-1);
    EXPECT_EQ(s.x_bille, 2147483633);

    EXPECT_EQ(model::disc_box(s, int_max, int_min), (Corners{int_max - 8, int_min + 8, int_min + 7, int_max - 7}));
}

TEST(BarRect, TopIsTheRoundedDifferenceFromTheBaseLine) {
    struct Case {
        std::int32_t height;
        int k;
        double v;
        Corners bar;
    };
    const std::vector<Case> cases = {
        {100, 0, 0.0, {0, 100, 30, 100}},   // empty bar on the base line
        {100, 9, 100.0, {270, 0, 300, 100}},  // the box's full height
        {100, 2, 12.5, {60, 88, 90, 100}},  // 87.5 -> 88: 12 pixels
        {100, 3, 13.5, {90, 86, 120, 100}},  // 86.5 -> 86: 14 pixels
        {101, 2, 12.5, {60, 88, 90, 101}},  // 88.5 -> 88: 13 pixels
        {100, 4, 6.5, {120, 94, 150, 100}},
        {100, 5, 150.0, {150, -50, 180, 100}},  // cut by the canvas above the box
        {100, 1, 33.333333333333336, {30, 67, 60, 100}},
        // Just above a half: the difference is taken in extended precision, where it stays
        // below 99.5; in double it would round to 99.5 and then to 100.
        {100, 0, 0.5 + std::ldexp(1.0, -53), {0, 99, 30, 100}},
    };
    for (const Case& c : cases) {
        Simulation s;
        s.mesurer_zones(300, 300, 300, c.height);
        EXPECT_EQ(model::bar_rect(s, c.k, c.v), c.bar) << "height " << c.height << " v " << c.v;
    }
}

TEST(BarRect, IntegerValuesAreExactAndWrap) {
    Simulation s;
    s.mesurer_zones(300, 300, 315, 100);
    EXPECT_EQ(model::bar_rect(s, 2, std::int32_t{12}), (Corners{64, 88, 96, 100}));
    EXPECT_EQ(model::bar_rect(s, 9, std::int32_t{100}), (Corners{288, 0, 320, 100}));  // past 315
    // The height is overwritten directly, which keeps the measured bar width of 32; int_min - 1
    // then wraps to int_max.
    s.hauteur_histo = int_min;
    EXPECT_EQ(model::bar_rect(s, 0, std::int32_t{1}), (Corners{0, int_max, 32, int_min}));
}

}  // namespace
