// "Préparation au départ", the board's and the histogram's repaints, on the real window.
#include <QLineEdit>
#include <QTest>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "platform/qt/widgets.h"
#include "window_fixture.h"

namespace {

using platform::Bitmap;
using platform::clBlack;
using platform::clBlue;
using platform::clBtnFace;
using platform::clLime;
using platform::clRed;
using platform::TColor;
using platform::TEdit;
using platform::TRect;

// Client-area rectangles of the two paint boxes, and of both together.
constexpr TRect kBoardArea{216, 32, 516, 332};
constexpr TRect kHistogramArea{216, 336, 516, 436};
constexpr TRect kBothBoxes{216, 32, 516, 436};

struct Point {
    int x, y;
    friend bool operator==(const Point&, const Point&) = default;
};

constexpr Point kTopPeg{150, 30};

using Snapshot = std::array<std::int32_t, 12>;
// 52 and 48 for bins 0 and 1, 100 as the sum.
constexpr Snapshot kSnapshot5248{0, 52, 48, 0, 0, 0, 0, 0, 0, 0, 0, 100};

const std::vector<std::string> kZeros(11, "0");

// The board within its frame, whose colour is the pen's history.
constexpr TRect kInsideFrame{1, 1, 299, 299};

constexpr TRect kWholeHistogram{0, 0, 300, 100};

int count(const Bitmap& b, TColor c, const TRect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += b.pixel(x, y) == c;
    return n;
}

char legend(TColor c) {
    switch (c) {
        case clBlack:
            return 'k';
        case clBlue:
            return 'b';
        case clBtnFace:
            return '.';
        case clLime:
            return 'g';
        case clRed:
            return 'r';
        default:
            return '?';
    }
}

// The centres of the 45 pegs, row 1 (lowest, 9 pegs) to row 9 (the top peg).
std::vector<Point> peg_centres() {
    std::vector<Point> pegs;
    for (int i = 1; i <= 9; ++i)
        for (int j = 1; j <= 10 - i; ++j) pegs.push_back({(i - 1) * 15 + j * 30, 300 - i * 30});
    return pegs;
}

std::vector<std::string> snapshot_texts(const Snapshot& r) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 11; ++i) texts.push_back(platform::IntToStr(r[i]));
    return texts;
}

// The histogram after a repaint of it alone: the window colour, and on it the snapshot's bars
// (30 pixels wide, one pixel per percent, outlined with the pen left on the canvas).
std::string expected_histogram(const Snapshot& r, TColor outline) {
    std::string out;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x) {
            const int k = x / 30;
            const int top = 100 - r[k + 1];
            TColor c = clBtnFace;
            if (r[k + 1] > 0 && y >= top) {
                const bool edge = x % 30 == 0 || x % 30 == 29 || y == top || y == 99;
                c = edge ? outline : clBlue;
            }
            out += legend(c);
        }
        out += '\n';
    }
    return out;
}

class PrepareRepaintTest : public WindowTest {
  protected:
    std::string histogram_picture() {
        return render(form->PaintBox2.pixels(), kWholeHistogram, legend);
    }
    Point ball() const { return {form->etat.x_bille, form->etat.y_bille}; }
    void expect_all_pegs_red() {
        for (const Point& p : peg_centres())
            EXPECT_EQ(board_pixel(p.x, p.y), clRed) << "peg at " << p.x << "," << p.y;
    }
    // What a prepare leaves up to its ball: the pegs, an empty histogram with its frame in the
    // untouched black pen, and the ball drawn at `at` or, for none, nowhere.
    void expect_prepared_boxes(const std::optional<Point>& at) {
        expect_all_pegs_red();
        EXPECT_EQ(count(form->PaintBox2.pixels(), clLime, kWholeHistogram), 298 * 98);
        if (at) {
            EXPECT_EQ(ball(), *at);
            EXPECT_EQ(board_pixel(at->x, at->y), clBlue);
        } else {
            EXPECT_EQ(ball(), kTopPeg);
            EXPECT_EQ(count(form->PaintBox1.pixels(), clBlue, kInsideFrame), 0)
                << "no ball anywhere";
        }
    }
    void prepare(const std::string& height) {
        form->Edit1.SetText(height);
        click(form->Button1);
    }
    // A run of `drops` drops at `height` with no pause.
    void run(const std::string& height, const std::string& drops) {
        form->Edit1.SetText(height);
        form->Edit5.SetText(drops);
        form->Edit9.SetText("0");
        click(form->Button2);
    }
};

TEST_F(PrepareRepaintTest, FirstRepaintDrawsTheBoardThenTheSnapshot) {
    // Default "1": the ball on the lowest row, an empty histogram, the snapshot's zeros.
    EXPECT_EQ(ball(), (Point{30, 254}));
    EXPECT_EQ(board_pixel(30, 254), clBlue);
    EXPECT_EQ(board_pixel(kTopPeg.x, kTopPeg.y), clRed);
    EXPECT_EQ(board_pixel(0, 0), clBlack) << "the first board ever drawn has a black frame";
    EXPECT_EQ(histo_pixel(0, 0), clBlack);
    EXPECT_EQ(count(form->PaintBox2.pixels(), clLime, kWholeHistogram), 298 * 98);
    EXPECT_EQ(output_texts(), kZeros);
    EXPECT_EQ(form->etat.hauteur_lache, 1);
    EXPECT_EQ(form->etat.nombre_laches, 100);

    // With a snapshot already there, the histogram's handler must come after the board's, which
    // clears the boxes and the histogram: the bars and values survive in the first repaint.
    open_window_with([](TForm1& f) { f.etat.resultats = kSnapshot5248; });
    EXPECT_EQ(output_texts(), snapshot_texts(kSnapshot5248));
    EXPECT_EQ(histo_pixel(15, 70), clBlue);
    EXPECT_EQ(histo_pixel(45, 70), clBlue);
    EXPECT_EQ(histo_pixel(15, 40), clLime) << "the bars stand on the lime the board's handler drew";
    EXPECT_EQ(form->etat.frequences, (std::array<double, 10>{}));
    EXPECT_TRUE(errors.empty());
}

struct HeightCase {
    const char* text;
    std::int32_t hauteur;
    std::optional<Point> ball;  // none: left on the top peg's centre, nothing drawn
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << "Edit1 \"" << c.text << '"'; }

class PrepareHeightTest : public PrepareRepaintTest,
                          public ::testing::WithParamInterface<HeightCase> {};

TEST_P(PrepareHeightTest, BallAtItsStartOrNone) {
    const HeightCase& c = GetParam();
    for (TEdit* e : form->sorties()) e->SetText("7");
    form->Edit5.SetText("25");
    prepare(c.text);

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(form->etat.hauteur_lache, c.hauteur);
    EXPECT_EQ(form->etat.nombre_laches, 25);
    EXPECT_EQ(output_texts(), kZeros);
    expect_prepared_boxes(c.ball);
}

INSTANTIATE_TEST_SUITE_P(Heights, PrepareHeightTest,
                         ::testing::Values(HeightCase{"1", 1, Point{30, 254}},
                                           HeightCase{"9", 9, Point{150, 14}},
                                           HeightCase{"0", 0, std::nullopt},
                                           HeightCase{"10", 10, std::nullopt},
                                           HeightCase{"-3", -3, std::nullopt}));

TEST_F(PrepareRepaintTest, FrameTakesThePenTheLastPrepareLeft) {
    struct Step {
        const char* height;
        TColor frame;  // of the board this prepare draws
    };
    // Start-up drew the ball: blue. No ball (or a failure before it) leaves the pegs' red.
    const std::vector<Step> steps{
        {"0", clBlue}, {"0", clRed}, {"5", clRed}, {"abc", clBlue}, {"1", clRed}, {"1", clBlue},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        prepare(steps[i].height);
        EXPECT_EQ(board_pixel(0, 0), steps[i].frame)
            << "step " << i << ", height " << steps[i].height;
        EXPECT_EQ(board_pixel(299, 299), steps[i].frame) << "step " << i;
    }
}

struct FailureCase {
    const char* name;
    const char* height;
    const char* drops;
    const char* message;
    std::int32_t hauteur;       // after the failure
    std::optional<Point> ball;  // drawn before the failure
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PrepareFailureTest : public PrepareRepaintTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PrepareFailureTest, StopsAtTheFailingReadKeepingWhatItDid) {
    const FailureCase& c = GetParam();
    form->Edit5.SetText("7");
    prepare("5");
    ASSERT_TRUE(errors.empty());
    for (TEdit* e : form->sorties()) e->SetText("7");

    form->Edit5.SetText(c.drops);
    prepare(c.height);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, c.message);
    EXPECT_EQ(errors[0].caption, platform::Application()->Title());
    EXPECT_EQ(form->etat.hauteur_lache, c.hauteur);
    EXPECT_EQ(form->etat.nombre_laches, 7);
    EXPECT_EQ(output_texts(), kZeros);
    expect_prepared_boxes(c.ball);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PrepareFailureTest,
    ::testing::Values(FailureCase{"LettersForHeight", "abc", "100",
                                  "'abc' n'est pas une valeur entière correcte.", 5, std::nullopt},
                      FailureCase{"BlanksStayInTheMessage", " 9 ", "100",
                                  "' 9 ' n'est pas une valeur entière correcte.", 5, std::nullopt},
                      FailureCase{"EmptyDrops", "1", "",
                                  "'' n'est pas une valeur entière correcte.", 1, Point{30, 254}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrepareRepaintTest, FailingBoardRepaintGoesOnWithTheHistogramsRepaint) {
    struct Case {
        const char* height;
        bool fails;
    };
    for (const Case& c : {Case{"1", false}, Case{"abc", true}}) {
        SCOPED_TRACE(c.height);
        open_window_with([](TForm1& f) { f.etat.resultats = kSnapshot5248; });
        form->Edit1.SetText(c.height);
        expose(kBothBoxes);
        process_events();

        EXPECT_EQ(errors.size(), c.fails ? 1u : 0u);
        // The histogram's handler runs after the board's, whether that one failed or not.
        EXPECT_EQ(output_texts(), snapshot_texts(kSnapshot5248));
        EXPECT_EQ(histo_pixel(15, 70), clBlue);
        EXPECT_EQ(board_pixel(kTopPeg.x, kTopPeg.y), clRed) << "the pegs come before the failure";
        EXPECT_EQ(board_pixel(30, 254), c.fails ? clLime : clBlue) << "the ball comes after it";
        errors.clear();
    }
}

TEST_F(PrepareRepaintTest, RepeatedRepaintFailureShowsOnceUntilTheUserActs) {
    const std::string message = "'abc' n'est pas une valeur entière correcte.";
    struct Action {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Action> actions{
        {"typing in Edit1",
         [&] {
             QTest::keyClicks(platform::line_edit(form->Edit1), "x");
             QTest::keyClick(platform::line_edit(form->Edit1), Qt::Key_Backspace);
         }},
        {"pressing STOP", [&] { click(form->Button3); }},
    };
    form->Edit1.SetText("abc");
    expose(kBoardArea);
    process_events();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, message);
    EXPECT_EQ(board_pixel(kTopPeg.x, kTopPeg.y), clRed);
    EXPECT_EQ(count(form->PaintBox1.pixels(), clBlue, kInsideFrame), 0);

    for (int i = 0; i < 3; ++i) expose(kBoardArea);
    process_events();
    EXPECT_EQ(errors.size(), 1u) << "the same failure again is not shown again";

    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        errors.clear();
        a.act();
        ASSERT_EQ(form->Edit1.Text(), "abc");
        ASSERT_TRUE(errors.empty());
        expose(kBoardArea);
        expose(kBoardArea);
        process_events();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, message);
    }
}

struct HistogramCase {
    const char* name;
    Snapshot resultats;
};

void PrintTo(const HistogramCase& c, std::ostream* os) { *os << c.name; }

class HistogramRepaintTest : public PrepareRepaintTest,
                             public ::testing::WithParamInterface<HistogramCase> {};

TEST_P(HistogramRepaintTest, SnapshotBarsOnTheWindowColourAndItsValues) {
    const HistogramCase& c = GetParam();
    form->etat.resultats = c.resultats;
    for (TEdit* e : form->sorties()) e->SetText("7");
    expose(kHistogramArea);
    process_events();

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(output_texts(), snapshot_texts(c.resultats));
    // The pen is still the new canvas's black: no handler has set it.
    EXPECT_EQ(histogram_picture(), expected_histogram(c.resultats, clBlack));
    EXPECT_EQ(board_pixel(30, 254), clBlue) << "the board is not repainted";
}

INSTANTIATE_TEST_SUITE_P(Snapshots, HistogramRepaintTest,
                         ::testing::Values(HistogramCase{"BeforeAnyRun", {}},
                                           HistogramCase{"FiftyTwoFortyEight", kSnapshot5248},
                                           HistogramCase{"FullColumn",
                                                         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrepareRepaintTest, SnapshotSurvivesAPrepareAfterARun) {
    run("9", "10");
    ASSERT_TRUE(errors.empty());
    const Snapshot snapshot = form->etat.resultats;
    ASSERT_EQ(snapshot[11], 100);

    prepare("9");
    EXPECT_EQ(output_texts(), kZeros);
    EXPECT_EQ(form->etat.frequences, (std::array<double, 10>{}));
    // The run left the histogram's pen lime, so even the frame merges with the background.
    EXPECT_EQ(count(form->PaintBox2.pixels(), clLime, kWholeHistogram), 300 * 100);
    EXPECT_EQ(form->etat.resultats, snapshot);

    expose(kHistogramArea);
    process_events();
    EXPECT_EQ(output_texts(), snapshot_texts(snapshot));
    EXPECT_EQ(histogram_picture(), expected_histogram(snapshot, clLime));
}

TEST_F(PrepareRepaintTest, PenCarriesIntoTheNextRepaintBrushStartsAtWindowColour) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        platform::TPaintBox TForm1::*box;
        TRect area;
        TColor pen;
    };
    const std::vector<Case> cases{
        {"board after a ball", [&] { prepare("1"); }, &TForm1::PaintBox1, kBoardArea, clBlue},
        {"board after no ball", [&] { prepare("0"); }, &TForm1::PaintBox1, kBoardArea, clRed},
        {"histogram before any run", [] {}, &TForm1::PaintBox2, kHistogramArea, clBlack},
        {"histogram after a run", [&] { run("2", "3"); }, &TForm1::PaintBox2, kHistogramArea,
         clLime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_window();
        c.setup();
        platform::TPaintBox& box = (*form).*c.box;
        box.Canvas()->Brush.Color = clRed;  // whatever the handlers left
        std::optional<std::pair<TColor, TColor>> seen;
        const platform::TNotifyEvent handler = box.OnPaint;
        box.OnPaint = [&](platform::TObject* sender) {
            seen = {box.Canvas()->Pen.Color, box.Canvas()->Brush.Color};
            handler(sender);
        };
        expose(c.area);
        process_events();
        ASSERT_TRUE(seen.has_value()) << "the paint handler did not run";
        EXPECT_EQ(seen->first, c.pen);
        EXPECT_EQ(seen->second, clBtnFace);
        EXPECT_TRUE(errors.empty());
    }
    // The same carried pen, as the board shows it: a blue frame after a prepare with a ball.
    open_window();
    prepare("1");
    expose(kBoardArea);
    EXPECT_EQ(board_pixel(0, 0), clBlue);
}

}  // namespace
