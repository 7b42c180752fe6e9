// The figure's layout, the one every platform draws: where its bars, marks, ticks and texts stand
// for runs whose values are worked out by hand. No Qt.

#include "analysis/figure_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using analysis::Colour;
using analysis::FilledBox;
using analysis::Line;
using analysis::Shape;
using analysis::Text;

// The helpers below pick out bars and law marks by exact colour: if the layout drew them in
// another, bars() and marks() would come back empty.
constexpr Colour bar_colour{70, 120, 190};
constexpr Colour law_colour{120, 20, 20};
constexpr Colour white{255, 255, 255};

// Sums the counts into the drops first, because each percentage divides by the total: {1, 3, 1}
// gives 5 drops and 20, 60 and 20 %. The counts must sum to more than zero and be no more numerous
// than the bins of frequences.
analysis::FigureData data_of(std::int32_t height, std::vector<std::int32_t> counts) {
    analysis::FigureData data;
    data.height = height;
    for (const std::int32_t n : counts) data.drops += n;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        data.frequences[k] = counts[k] * 100.0 / data.drops;
    }
    return data;
}

// 1000 drops at height 9: the tallest bar, 25,8 %, above the law's top.
analysis::FigureData thousand_drops() {
    // The counts sum to 1000, so each one is its percentage in tenths: 239 stands for 23.9 %.
    return data_of(9, {2, 19, 65, 177, 239, 258, 152, 72, 13, 3});
}

// Keeps each shape's index in f.shapes beside a copy of it. The index is the drawing order, which
// lets a test tell what covers what, and the copies stay valid after the layout is gone.
template <typename T>
std::vector<std::pair<std::size_t, T>> all_of(const analysis::FigureLayout& f) {
    std::vector<std::pair<std::size_t, T>> found;
    for (std::size_t i = 0; i < f.shapes.size(); ++i) {
        if (const T* s = std::get_if<T>(&f.shapes[i])) found.emplace_back(i, *s);
    }
    return found;
}

// The bars in the plot, by bin (the legend's sample is below the bin numbers).
std::vector<std::pair<std::size_t, FilledBox>> bars(const analysis::FigureLayout& f) {
    std::vector<std::pair<std::size_t, FilledBox>> found;
    for (const auto& b : all_of<FilledBox>(f)) {
        // The axis is at y 460, so even a bar of no height, whose top lies on the axis, passes the
        // limit of 470.
        if (b.second.colour == bar_colour && b.second.box.y < 470) found.push_back(b);
    }
    return found;
}

// The law's dark marks in the plot.
std::vector<std::pair<std::size_t, Line>> marks(const analysis::FigureLayout& f) {
    std::vector<std::pair<std::size_t, Line>> found;
    for (const auto& l : all_of<Line>(f)) {
        // The white outline drawn with each mark has another colour and is left out, so a marked
        // bin counts once.
        if (l.second.colour == law_colour && l.second.y0 < 470) found.push_back(l);
    }
    return found;
}

// Finds the first text equal to the whole of s, or null. The pointer goes into f.shapes, so it
// must not be kept longer than the layout.
const Text* text_of(const analysis::FigureLayout& f, const std::string& s) {
    for (const Shape& shape : f.shapes) {
        const Text* t = std::get_if<Text>(&shape);
        if (t && t->text == s) return t;
    }
    return nullptr;
}

// The numbers right-aligned left of the plot, bottom to top, with the height of their middle.
std::vector<std::pair<std::string, double>> ticks(const analysis::FigureLayout& f) {
    std::vector<std::pair<std::string, double>> found;
    for (const auto& [i, t] : all_of<Text>(f)) {
        // Right alignment is what tells a scale number from the other texts. The result keeps the
        // drawing order, and the tests rely on that being from the bottom tick to the top one.
        if (t.align == Text::Align::right) found.emplace_back(t.text, t.box.y + t.box.height / 2);
    }
    return found;
}

TEST(FigureLayout, BarsAndMarksOfAKnownRun) {
    const analysis::FigureLayout f = analysis::figure_layout(thousand_drops());
    EXPECT_EQ(f.width, 1000);
    EXPECT_EQ(f.height, 640);
    EXPECT_EQ(f.background, white);

    // The plot runs from x 100 to 960, y 460 (0 %) up to 60 (30 %, the top tick over 25,8 %): a
    // bin is 86 wide, its bar the middle 60,2 of it, its mark the middle 34,4.
    struct Bar {
        std::size_t bin;
        double left, top;
    };
    // Bin 4 starts at 100 + 4 * 86 = 444 and its bar is inset by (86 - 60.2) / 2 = 12.9, hence
    // 456.9. Heights scale by 400 / 30 pixels per percent: 25.8 % in bin 5 is 344 pixels, hence a
    // top at 116.
    const std::vector<Bar> expected{{0, 112.9, 460 - 0.2 / 30 * 400},
                                    {4, 456.9, 460 - 23.9 / 30 * 400},
                                    {5, 542.9, 116},
                                    {9, 886.9, 456}};
    const auto b = bars(f);
    // Fatal on a wrong count, because the loop uses the bin number as the index into b.
    ASSERT_EQ(b.size(), 10u);
    for (const Bar& e : expected) {
        const analysis::Box& box = b[e.bin].second.box;
        EXPECT_NEAR(box.x, e.left, 1e-9) << "bin " << e.bin;
        EXPECT_NEAR(box.width, 60.2, 1e-9) << "bin " << e.bin;
        EXPECT_NEAR(box.y, e.top, 1e-9) << "bin " << e.bin;
        EXPECT_NEAR(box.y + box.height, 460, 1e-9) << "bin " << e.bin << ": on the axis";
    }
    const auto m = marks(f);
    ASSERT_EQ(m.size(), 10u);
    // B(9, 1/2) in bin 4: 24,609375 %.
    EXPECT_NEAR(m[4].second.x0, 469.8, 1e-9);
    // The mark is inset by (86 - 34.4) / 2 = 25.8 on both sides of bin 4, which runs from 444 to
    // 530.
    EXPECT_NEAR(m[4].second.x1, 504.2, 1e-9);
    // 126 of the 512 equally likely paths end in bin 4, which puts the mark 328.125 pixels above
    // the axis.
    EXPECT_NEAR(m[4].second.y0, 460 - 24.609375 / 30 * 400, 1e-9);
    // Exact equality on purpose: the mark has to be perfectly level, not nearly so.
    EXPECT_EQ(m[4].second.y0, m[4].second.y1);

    // Six steps of 5 % share the 400 pixels, so neighbouring ticks stand 400 / 6 apart and 15
    // falls halfway, at 260.
    const std::vector<std::pair<std::string, double>> expected_ticks{
        {"0", 460},  {"5", 460 - 400.0 / 6},   {"10", 460 - 800.0 / 6},
        {"15", 260}, {"20", 460 - 1600.0 / 6}, {"25", 460 - 2000.0 / 6},
        {"30", 60}};
    const auto t = ticks(f);
    ASSERT_EQ(t.size(), expected_ticks.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].first, expected_ticks[i].first);
        EXPECT_NEAR(t[i].second, expected_ticks[i].second, 1e-9) << t[i].first;
    }
}

// The scale's top: the next tick of 5 up to 50, of 10 beyond; the law marked on bins 0 to E only,
// each mark drawn over its bar and over its white outline, so that both show.
TEST(FigureLayout, ScaleAndMarksFollowTheRun) {
    struct Case {
        const char* name;
        analysis::FigureData data;
        std::vector<std::string> ticks;
    };
    // In these runs the tallest bar is at least as high as the law's top, so the bar sets the
    // scale: 50 against 50, 60 against 50, 100 against 37.5, 25.8 against about 24.6. The first
    // has its maximum on a tick, and the scale must stop there rather than add another.
    const std::vector<Case> cases{
        {"height 1, 2 drops: a top of 50 exactly",
         data_of(1, {1, 1}),
         {"0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50"}},
        {"height 2, 5 drops: 60 %",
         data_of(2, {1, 3, 1}),
         {"0", "10", "20", "30", "40", "50", "60"}},
        {"height 4, one drop: 100 %",
         data_of(4, {0, 0, 1}),
         {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        {"height 9, 1000 drops", thousand_drops(), {"0", "5", "10", "15", "20", "25", "30"}},
    };
    for (const Case& c : cases) {
        const analysis::FigureLayout f = analysis::figure_layout(c.data);
        std::vector<std::string> labels;
        for (const auto& t : ticks(f)) labels.push_back(t.first);
        EXPECT_EQ(labels, c.ticks) << c.name;
        // The last label is the highest tick, so whatever the scale's top value, it must land on
        // the plot's upper edge at y 60.
        EXPECT_NEAR(ticks(f).back().second, 60, 1e-9) << c.name << ": the top tick at the top";

        const auto b = bars(f);
        const auto m = marks(f);
        // A run of height E can only end in bins 0 to E: two marks for height 1, ten for height 9.
        ASSERT_EQ(m.size(), static_cast<std::size_t>(c.data.height + 1)) << c.name;
        for (std::size_t k = 0; k < m.size(); ++k) {
            const auto& [at, mark] = m[k];
            const analysis::Box& bar = b[k].second.box;
            // A greater index means drawn later, so the mark lies on top of the bar.
            EXPECT_GT(at, b[k].first) << c.name << ": the mark of bin " << k << " under its bar";
            // The bar must stay visible on both sides of its mark. In bin 4 the mark starts at
            // 469.8 and the bar at 456.9, well over the 5 pixels asked for.
            EXPECT_GT(mark.x0, bar.x + 5) << c.name << ": bin " << k;
            EXPECT_LT(mark.x1, bar.x + bar.width - 5) << c.name << ": bin " << k;
            // The outline has to be the shape drawn immediately before its mark. Drawing all the
            // outlines first and then all the marks would fail here.
            const auto* outline = std::get_if<Line>(&f.shapes[at - 1]);
            ASSERT_NE(outline, nullptr) << c.name << ": bin " << k;
            EXPECT_EQ(outline->colour, white) << c.name << ": bin " << k;
            // Being wider at the same height, the outline leaves a white rim around the mark,
            // which sets it off from the bar.
            EXPECT_GT(outline->width, mark.width) << c.name << ": bin " << k;
            EXPECT_EQ(outline->y0, mark.y0) << c.name << ": bin " << k;
        }
    }
}

// The texts under the legend: the test's result, and with the simulated p the reason it is the
// one to read, in smaller letters under it; the file's title and description say the same.
TEST(FigureLayout, CaptionGivesTheResultToRead) {
    // The no-break space groups the thousands in the number of draws, so the expected text needs
    // it in place of a plain space.
    const std::string nbsp = "\u00a0";
    analysis::Statistics khi2;
    khi2.khi2 = 41.25;
    khi2.ddl = 2;
    khi2.p = 0.00041;
    // The two p values differ in their third decimal, 0,834 for the law and 0,835 for the
    // simulation, so a caption that swapped them would be caught. The smallest expected count,
    // 1.953125, is 1000 / 512, that of an outermost bin at height 9.
    analysis::Statistics simulated;
    simulated.khi2 = 4.999111111;
    simulated.ddl = 9;
    simulated.p = 0.8343857;
    simulated.simule = analysis::SimulatedP{1.953125, 0.8348616514, 100000};
    struct Case {
        const char* name;
        analysis::FigureData data;
        std::vector<std::string> under_legend;
    };
    // The statistics are set by hand and do not follow from the counts; only their wording is
    // under test. 41.25 lies halfway between two roundings and is expected as 41,2.
    analysis::FigureData five = data_of(2, {1, 3, 1});
    five.stats = khi2;
    analysis::FigureData thousand = thousand_drops();
    thousand.stats = simulated;
    const std::vector<Case> cases{
        {"the chi-square law's p", five, {"khi2 = 41,2 ; ddl = 2 ; p < 0,001"}},
        {"the simulated p",
         thousand,
         {"khi2 = 5,00 ; ddl = 9 ; p simulé = 0,835 (100" + nbsp + "000 tirages)",
          "Peu de lâchés : la plus petite case n'attend que 1,95 bille ; c'est le p simulé qui "
          "compte, la loi du khi2 (p = 0,834) n'est pas fiable ici."}},
        {"no statistics", thousand_drops(), {}},
    };
    for (const Case& c : cases) {
        const analysis::FigureLayout f = analysis::figure_layout(c.data);
        const Text* legend = text_of(f, "fréquences observées");
        ASSERT_NE(legend, nullptr) << c.name;
        std::vector<const Text*> under;
        for (const Shape& s : f.shapes) {
            const Text* t = std::get_if<Text>(&s);
            // Measured from the bottom edge of the legend's text, so that other texts on the
            // legend's own line are not taken for captions.
            if (t && t->box.y > legend->box.y + legend->box.height) under.push_back(t);
        }
        std::vector<std::string> texts;
        for (const Text* t : under) texts.push_back(t->text);
        EXPECT_EQ(texts, c.under_legend) << c.name;
        // Only the simulated case has a second line, the warning; the other cases would have no
        // under[1] to read.
        if (under.size() == 2) {
            EXPECT_LT(under[1]->pixels, under[0]->pixels) << c.name << ": in smaller letters";
            EXPECT_GE(under[1]->box.y, under[0]->box.y + under[0]->box.height) << c.name;
        }
        // The same string is expected twice: as the layout's title and as a bold text drawn in the
        // figure.
        const std::string title = "Planche de Galton : hauteur " + std::to_string(c.data.height) +
                                  ", " + analysis::drops_text(c.data.drops);
        EXPECT_EQ(f.title, title) << c.name;
        const Text* shown = text_of(f, title);
        ASSERT_NE(shown, nullptr) << c.name << ": no title in the figure";
        EXPECT_TRUE(shown->bold) << c.name;
        // The description ends with the first caption line and a full stop, without the warning of
        // the simulated case. With no statistics it stops after the sentence on the law.
        const std::string description =
            "Histogramme des fréquences observées des dix cases, en pourcentage, et loi binomiale "
            "B(" +
            std::to_string(c.data.height) + " ; 1/2) marquée sur chaque case." +
            (c.under_legend.empty() ? "" : " " + c.under_legend[0] + ".");
        EXPECT_EQ(f.description, description) << c.name;
    }
    EXPECT_NE(text_of(analysis::figure_layout(five), "loi binomiale B(2 ; 1/2)"), nullptr);
}

// Every shape on the page, a line with its width and ends, for runs that reach each corner of
// the layout: the tallest scale, the longest caption and warning.
TEST(FigureLayout, EveryShapeInsideTheImage) {
    // One drop in one bin gives a bar of 100 %. The smallest expected count is 1 / 16 = 0.0625,
    // and the number of draws is the largest a signed 32-bit integer holds, for a caption as long
    // as possible.
    analysis::FigureData one = data_of(4, {0, 0, 1});
    analysis::Statistics st;
    st.khi2 = 123456.7;
    st.ddl = 4;
    st.p = 0.049996;
    st.simule = analysis::SimulatedP{0.0625, 0.000999, 2147483647};
    one.stats = st;
    for (const analysis::FigureData& data : {one, thousand_drops(), data_of(1, {1, 1})}) {
        const analysis::FigureLayout f = analysis::figure_layout(data);
        const std::string name = f.title;
        // Takes two opposite corners in either order; a shape may touch the edge of the image but
        // not pass it.
        const auto inside = [&](double x0, double y0, double x1, double y1,
                                const std::string& what) {
            EXPECT_GE(std::min(x0, x1), 0) << name << ": " << what;
            EXPECT_GE(std::min(y0, y1), 0) << name << ": " << what;
            EXPECT_LE(std::max(x0, x1), f.width) << name << ": " << what;
            EXPECT_LE(std::max(y0, y1), f.height) << name << ": " << what;
        };
        for (const Shape& s : f.shapes) {
            if (const auto* b = std::get_if<FilledBox>(&s)) {
                // Checked apart, since inside() sorts the corners and would accept a box turned
                // upside down.
                EXPECT_GE(b->box.height, 0) << name;
                inside(b->box.x, b->box.y, b->box.x + b->box.width, b->box.y + b->box.height,
                       "a box");
            } else if (const auto* l = std::get_if<Line>(&s)) {
                // A line covers half its width on either side, and as much beyond its ends unless
                // they are flat. A level one of width 4 from x 100 to 200 reaches from 98 to 202,
                // or stays within 100 to 200 with flat ends.
                const double half = l->width / 2, ends = l->flat_ends ? 0 : half;
                const bool level = l->y0 == l->y1;
                // The margins dx and dy below hold only for level and upright lines, so a slanted
                // one ends the test.
                ASSERT_TRUE(level || l->x0 == l->x1) << name;
                const double dx = level ? ends : half, dy = level ? half : ends;
                inside(std::min(l->x0, l->x1) - dx, std::min(l->y0, l->y1) - dy,
                       std::max(l->x0, l->x1) + dx, std::max(l->y0, l->y1) + dy, "a line");
            } else {
                // An upward text runs along its box's height, which leaves the width to hold its
                // letters. A shape of some further kind would make std::get throw.
                const Text& t = std::get<Text>(s);
                inside(t.box.x, t.box.y, t.box.x + t.box.width, t.box.y + t.box.height, t.text);
                // Its letters' height across the line.
                EXPECT_GE(t.upward ? t.box.width : t.box.height, t.pixels)
                    << name << ": '" << t.text << "'";
            }
        }
    }
}

}  // namespace
