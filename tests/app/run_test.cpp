// DEPART and STOP in a real window: what a run draws, counts and writes, and what the other
// handlers, a second DEPART and edits do when they happen during a run's pauses.
#include "model/run.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <array>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/generator.h"
#include "platform/numbers.h"
#include "platform/qt/widgets.h"
#include "window_fixture.h"

using platform::clBlue;
using platform::clLime;
using platform::clRed;
using platform::TButton;
using platform::TColor;
using platform::TEdit;

namespace {

using Texts = std::vector<std::string>;
using Snapshot = std::array<std::int32_t, 12>;

struct Point {
    int x, y;
    friend bool operator==(const Point&, const Point&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Point& p) {
        return os << '(' << p.x << ", " << p.y << ')';
    }
};

// PaintBox2 in the client area.
constexpr platform::TRect kHistogramArea{216, 336, 516, 436};

// The first run of a launch at height 9, 10 drops.
const Texts kTenDropTexts{"0", "0", "20", "0", "40", "10", "0", "30", "0", "0", "100"};
constexpr Snapshot kTenDropSnapshot{0, 0, 0, 20, 0, 40, 10, 0, 30, 0, 0, 100};
constexpr Snapshot kZeroSnapshot{};

const std::string& separator() { return platform::Application()->DecimalSeparator(); }

Texts all_zero_texts() { return Texts(11, "0"); }

// The same drops computed by the model alone, from the generator's start state.
struct ModelRun {
    model::Simulation s;
    model::Generator g;

    // What the prologue of a run does to the statistics.
    void start(std::int32_t height) {
        s.hauteur_lache = height;
        s.frequences = {};
        s.remettre_a_zero();
    }
    void whole_run(std::int32_t height, std::int32_t drops) {
        start(height);
        model::run_drops(s, g, drops);
    }
    void drops(std::int32_t first, std::int32_t last) {
        for (std::int32_t n = first; n <= last; ++n) model::drop_one(s, g, n);
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) s.tirer_sens(g);
    }
    // The end of drop n once its steps are made.
    void land(std::int32_t n) {
        s.classer_lache();
        s.calculer_frequences(n);
    }
    Texts texts() const {
        Texts t;
        for (double f : s.frequences) t.push_back(platform::FloatToStr(f, separator()));
        t.push_back(platform::FloatToStr(s.somme, separator()));
        return t;
    }
};

// Draws the program's generator has made since the window was opened (its period is 2^32, so
// the first match is the count).
int draws_made() {
    model::Generator g;
    for (int n = 0; n < 1'000'000; ++n) {
        if (g.state == model::program_generator().state) return n;
        g.draw(2);
    }
    return -1;
}

// Pixels of a colour inside the box's 1-pixel frame, which takes whatever pen was left.
int count_inside_frame(const platform::Bitmap& b, TColor colour) {
    int count = 0;
    for (int y = 1; y < b.height() - 1; ++y)
        for (int x = 1; x < b.width() - 1; ++x) count += b.pixel(x, y) == colour;
    return count;
}

char colour_letter(TColor c) {
    if (c == clBlue) return 'B';
    if (c == clLime) return '.';
    if (c == clRed) return 'R';
    return '?';
}

// Table cases print and name their tests by their `name`.
template <typename Case>
requires requires(const Case& c) {
    { c.name } -> std::convertible_to<const char*>;
}
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
constexpr auto case_name = [](const auto& info) { return std::string(info.param.name); };

// What the window shows at the pause after a drop: the drops Edit7 counts, the drops in the
// bins, the sum box.
struct DropEnd {
    std::string counted;
    std::int32_t in_bins;
    std::string sum;
    friend bool operator==(const DropEnd&, const DropEnd&) = default;
    friend std::ostream& operator<<(std::ostream& os, const DropEnd& d) {
        return os << '{' << d.counted << ", " << d.in_bins << ", " << d.sum << '}';
    }
};

// Every drop counted lands in one bin, and the frequencies make 100.
std::vector<DropEnd> sound_drop_ends(std::int32_t drops) {
    std::vector<DropEnd> ends;
    for (std::int32_t n = 1; n <= drops; ++n) ends.push_back({platform::IntToStr(n), n, "100"});
    return ends;
}

class RunTest : public WindowTest {
  protected:
    void set_inputs(std::string_view height, std::string_view drops, std::string_view pause = "0") {
        form->Edit1.SetText(height);
        form->Edit5.SetText(drops);
        form->Edit9.SetText(pause);
    }

    void depart() { click(form->Button2); }

    Point ball() const { return {form->etat.x_bille, form->etat.y_bille}; }

    // Calls `action` at every pause while a run is in progress, with the pauses counted from 1.
    void during_run(std::function<void(int pause)> action) {
        on_each_pause([this, action](int pause) {
            if (!form->running()) return false;
            action(pause);
            return true;
        });
    }

    // A double click as the window system delivers it: the second click's events are already
    // queued when the first click's handler runs.
    void double_click(TButton& button) {
        QWidget* widget = platform::push_button(button);
        const QPointF at = QRectF(widget->rect()).center();
        const QPointF global = widget->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QCoreApplication::postEvent(
                widget, new QMouseEvent(type, at, global, Qt::LeftButton, held, Qt::NoModifier));
        }
        click(button);
        process_events();
    }

    void type_into(TEdit& edit, const char* text) {
        platform::line_edit(edit)->selectAll();
        QTest::keyClicks(platform::line_edit(edit), text);
    }

    // Called at every pause: notes the window at the pause after each drop (Edit7 changed).
    void note_drop_end(std::vector<DropEnd>& ends) {
        const std::string counted = form->Edit7.Text();
        if (!ends.empty() ? ends.back().counted == counted : counted.empty()) return;
        std::int32_t in_bins = 0;
        for (std::int32_t count : form->etat.effectifs) in_bins += count;
        ends.push_back({counted, in_bins, form->Edit15.Text()});
    }

    // The board inside its frame is the one a prepare at the height the run ended with draws:
    // every peg whole, the ball at its start or nowhere, nothing left of the falls. Prepares.
    void expect_board_as_prepared() {
        const platform::Bitmap after_run = form->PaintBox1.pixels();
        form->Edit1.SetText(platform::IntToStr(form->etat.hauteur_lache));
        click(form->Button1);
        const platform::Bitmap& prepared = form->PaintBox1.pixels();
        std::vector<std::string> differences;
        for (int y = 1; y < prepared.height() - 1; ++y)
            for (int x = 1; x < prepared.width() - 1; ++x)
                if (after_run.pixel(x, y) != prepared.pixel(x, y))
                    differences.push_back("(" + std::to_string(x) + ", " + std::to_string(y) +
                                          ") " + colour_letter(after_run.pixel(x, y)) + " for " +
                                          colour_letter(prepared.pixel(x, y)));
        EXPECT_TRUE(differences.empty())
            << differences.size() << " pixels differ, first " << differences.front();
    }

    bool histogram_has_blue() const {
        return count_inside_frame(form->PaintBox2.pixels(), clBlue) > 0;
    }

    // The window's statistics, boxes and generator are those the model computed; the boxes show
    // `texts` where given.
    void expect_model_state(const ModelRun& m, const std::optional<Texts>& texts = {}) {
        EXPECT_EQ(form->etat.effectifs, m.s.effectifs);
        EXPECT_EQ(form->etat.frequences, m.s.frequences);
        EXPECT_EQ(form->etat.somme, m.s.somme);
        EXPECT_EQ(form->etat.resultats, m.s.resultats);
        EXPECT_EQ(model::program_generator().state, m.g.state) << "draws made: " << draws_made();
        EXPECT_EQ(output_texts(), texts.value_or(m.texts()));
    }
};

// ---------------------------------------------------------------------------------------------
// The first runs of a launch

TEST_F(RunTest, FirstRunAtHeightNineMovesTheBallAlongTheWorkedPath) {
    set_inputs("9", "1");
    std::vector<Point> at_pause;
    std::vector<std::string> drawing_faults;
    during_run([&](int pause) {
        const Point now = ball();
        const Point before = at_pause.empty() ? Point{150, 14} : at_pause.back();
        if (board_pixel(now.x, now.y) != clBlue)
            drawing_faults.push_back("pause " + std::to_string(pause) + ": no ball at its centre");
        if (board_pixel(before.x, before.y) != clLime)
            drawing_faults.push_back("pause " + std::to_string(pause) + ": old ball not erased");
        at_pause.push_back(now);
    });
    depart();

    // Nine steps, each followed by its pause, then the pause after the drop, back at the start.
    const std::vector<Point> expected{{135, 44},  {120, 74},  {135, 104}, {120, 134}, {105, 164},
                                      {120, 194}, {105, 224}, {90, 254},  {75, 284},  {150, 14}};
    EXPECT_EQ(at_pause, expected);
    EXPECT_TRUE(drawing_faults.empty()) << ::testing::PrintToString(drawing_faults);

    EXPECT_EQ(form->Edit7.Text(), "1");
    EXPECT_EQ(output_texts(), (Texts{"0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "100"}));
    EXPECT_EQ(ball(), (Point{150, 14}));
    EXPECT_EQ(board_pixel(150, 14), clBlue);
    EXPECT_EQ(board_pixel(75, 284), clLime) << "the ball is erased where it landed";
    EXPECT_EQ(form->etat.resultats, (Snapshot{0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 100}));
}

struct FirstRunCase {
    const char* name;
    const char* drops;
    Texts texts;  // "." stands for the decimal separator
    Snapshot snapshot;
};

class FirstRunTest : public RunTest, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRunTest, ShowsTheWorkedFrequenciesAndSnapshot) {
    const FirstRunCase& c = GetParam();
    set_inputs("9", c.drops);
    depart();

    Texts expected = c.texts;
    for (std::string& t : expected)
        if (const auto dot = t.find('.'); dot != std::string::npos) t.replace(dot, 1, separator());
    EXPECT_EQ(form->Edit7.Text(), c.drops);
    EXPECT_EQ(output_texts(), expected);
    EXPECT_EQ(form->etat.resultats, c.snapshot);
    ModelRun m;
    m.whole_run(9, platform::StrToInt(c.drops));
    expect_model_state(m);
}

INSTANTIATE_TEST_SUITE_P(
    Height9, FirstRunTest,
    ::testing::Values(FirstRunCase{"OneDrop",
                                   "1",
                                   {"0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "100"},
                                   {0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 100}},
                      FirstRunCase{"TenDrops", "10", kTenDropTexts, kTenDropSnapshot},
                      FirstRunCase{"HundredDrops",
                                   "100",
                                   {"1", "1", "8", "13", "34", "24", "10", "9", "0", "0", "100"},
                                   {0, 1, 1, 8, 13, 34, 24, 10, 9, 0, 0, 100}},
                      // 6.5 goes to the even neighbour in the snapshot.
                      FirstRunCase{"ThousandDrops",
                                   "1000",
                                   {"0.2", "1.9", "6.5", "17.7", "23.9", "25.8", "15.2", "7.2",
                                    "1.3", "0.3", "100"},
                                   {0, 0, 2, 6, 18, 24, 26, 15, 7, 1, 0, 100}}),
    case_name);

TEST_F(RunTest, SecondRunContinuesTheGenerator) {
    set_inputs("9", "10");
    depart();
    depart();

    ModelRun first;
    first.whole_run(9, 10);
    ModelRun second = first;
    second.whole_run(9, 10);
    ASSERT_NE(second.s.effectifs, first.s.effectifs);
    EXPECT_EQ(form->Edit7.Text(), "10");
    expect_model_state(second);
}

// ---------------------------------------------------------------------------------------------
// STOP

TEST_F(RunTest, StopBeforeDepartDoesNotAffectTheRun) {
    click(form->Button3);
    ASSERT_TRUE(form->etat.arret);
    // A negative pause does not sleep: the hundred pauses pass at once.
    set_inputs("9", "10", "-5");
    depart();

    EXPECT_FALSE(form->etat.arret);
    EXPECT_EQ(form->etat.duree_lache, -5);
    EXPECT_EQ(form->Edit9.Text(), "-5");
    EXPECT_EQ(form->Edit7.Text(), "10");
    EXPECT_EQ(output_texts(), kTenDropTexts);
    EXPECT_EQ(form->etat.resultats, kTenDropSnapshot);
}

struct StopCase {
    const char* name;
    const char* height;
    const char* drops;
    const char* pause;
    int stop_at_pause;
    std::int32_t drops_done;
};

class StopTest : public RunTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, EndsTheRunAfterTheDropInProgress) {
    const StopCase& c = GetParam();
    set_inputs(c.height, c.drops, c.pause);
    during_run([&](int pause) {
        if (pause == c.stop_at_pause) click(form->Button3);
    });
    depart();

    EXPECT_EQ(form->Edit7.Text(), platform::IntToStr(c.drops_done));
    EXPECT_TRUE(form->etat.arret) << "the stop request stays set until the next run";
    EXPECT_EQ(form->etat.duree_lache, platform::StrToInt(c.pause));
    EXPECT_EQ(form->etat.nombre_laches, platform::StrToInt(c.drops));
    ModelRun m;
    m.whole_run(platform::StrToInt(c.height), c.drops_done);
    expect_model_state(m);
}

// A drop of height 9 has ten pauses: one after each step, one after the drop.
INSTANTIATE_TEST_SUITE_P(During, StopTest,
                         ::testing::Values(StopCase{"FirstStepOfFifthDrop", "9", "100", "0", 41, 5},
                                           StopCase{"LastStepOfFifthDrop", "9", "100", "0", 49, 5},
                                           StopCase{"PauseAfterFourthDrop", "9", "100", "0", 40, 4},
                                           StopCase{"NegativePause", "9", "100", "-5", 45, 5},
                                           StopCase{"LargestNumberOfDrops", "1", "2147483647", "0",
                                                    1, 1}),
                         case_name);

// ---------------------------------------------------------------------------------------------
// A second DEPART during a run

enum class SecondDepart { DoubleClick, AtOnePause, AtEveryPause };

struct SecondDepartCase {
    const char* name;
    SecondDepart how;
    int at_pause;  // for AtOnePause
    const char* height;
    std::int32_t drops;
};

class SecondDepartTest : public RunTest, public ::testing::WithParamInterface<SecondDepartCase> {};

TEST_P(SecondDepartTest, DoesNothingAndTheRunIsOneRunOfTheModel) {
    const SecondDepartCase& c = GetParam();
    set_inputs(c.height, platform::IntToStr(c.drops));
    int clicks = 0, clicks_during_run = 0;
    // Connected after the handler: it sees a click's run over, or the run the click came in.
    QObject::connect(platform::push_button(form->Button2), &QPushButton::clicked, [&] {
        ++clicks;
        clicks_during_run += form->running();
    });
    int pauses = 0;
    std::vector<DropEnd> drop_ends;
    during_run([&](int pause) {
        pauses = pause;
        note_drop_end(drop_ends);
        if (c.how == SecondDepart::AtEveryPause ||
            (c.how == SecondDepart::AtOnePause && pause == c.at_pause))
            depart();
    });
    if (c.how == SecondDepart::DoubleClick)
        double_click(form->Button2);
    else
        depart();

    const std::int32_t height = platform::StrToInt(c.height);
    EXPECT_EQ(clicks_during_run, c.how == SecondDepart::AtEveryPause ? pauses : 1);
    EXPECT_EQ(clicks, clicks_during_run + 1);
    EXPECT_FALSE(form->running());
    EXPECT_EQ(pauses, c.drops * (height + 1));
    EXPECT_EQ(form->Edit7.Text(), platform::IntToStr(c.drops));
    EXPECT_EQ(drop_ends, sound_drop_ends(c.drops));
    ModelRun m;
    m.whole_run(height, c.drops);
    expect_model_state(m);
}

INSTANTIATE_TEST_SUITE_P(
    During, SecondDepartTest,
    ::testing::Values(SecondDepartCase{"DoubleClick", SecondDepart::DoubleClick, 0, "9", 3},
                      // A drop of height 9 has ten pauses: one after each step, one after the drop.
                      SecondDepartCase{"MidDrop", SecondDepart::AtOnePause, 25, "9", 10},
                      SecondDepartCase{"AfterADrop", SecondDepart::AtOnePause, 20, "9", 10},
                      SecondDepartCase{"AtEveryPause", SecondDepart::AtEveryPause, 0, "2", 5}),
    case_name);

// ---------------------------------------------------------------------------------------------
// Other handlers and edits during a run

struct PrepareCase {
    const char* name;
    int at_pause;  // of a run of 10 drops of height 9, ten pauses a drop
    const char* height;
    const char* drops;
    std::optional<Point> ball;  // where the prepare draws it; none: left at the top peg, undrawn
    std::int32_t height_after;
    std::int32_t drops_done;
    int pauses;
    std::size_t errors;
};

class PrepareDuringRunTest : public RunTest, public ::testing::WithParamInterface<PrepareCase> {};

TEST_P(PrepareDuringRunTest, ClearsTheBoxesAndEveryDropLandsInOneBinPegsWhole) {
    const PrepareCase& c = GetParam();
    set_inputs("9", "10");
    int pauses = 0;
    std::vector<DropEnd> drop_ends;
    Texts boxes_after_prepare;
    bool bars_after_prepare = true;
    std::optional<Point> ball_after_prepare;
    int blue_after_prepare = -1;
    TColor ball_colour_after_prepare = 0;
    during_run([&](int pause) {
        pauses = pause;
        note_drop_end(drop_ends);
        if (pause != c.at_pause) return;
        form->Edit1.SetText(c.height);
        form->Edit5.SetText(c.drops);
        click(form->Button1);
        boxes_after_prepare = output_texts();
        bars_after_prepare = histogram_has_blue();
        ball_after_prepare = ball();
        blue_after_prepare = count_inside_frame(form->PaintBox1.pixels(), clBlue);
        ball_colour_after_prepare = board_pixel(ball().x, ball().y);
    });
    depart();

    EXPECT_EQ(boxes_after_prepare, all_zero_texts());
    EXPECT_FALSE(bars_after_prepare);
    EXPECT_EQ(ball_after_prepare, c.ball.value_or(Point{150, 30}));
    if (c.ball)
        EXPECT_EQ(ball_colour_after_prepare, clBlue);
    else
        EXPECT_EQ(blue_after_prepare, 0);

    // The drop in progress keeps its height, so it is the model's drop at height 9; later drops
    // take the height the prepare read.
    const std::int32_t drop_of_prepare = (c.at_pause - 1) / 10 + 1;
    ModelRun m;
    m.start(9);
    m.drops(1, drop_of_prepare);
    m.s.hauteur_lache = c.height_after;
    m.drops(drop_of_prepare + 1, c.drops_done);
    m.s.figer_resultats();

    EXPECT_EQ(errors.size(), c.errors);
    EXPECT_EQ(pauses, c.pauses);
    EXPECT_EQ(form->Edit7.Text(), platform::IntToStr(c.drops_done));
    EXPECT_EQ(drop_ends, sound_drop_ends(c.drops_done));
    EXPECT_EQ(form->etat.hauteur_lache, c.height_after);
    // A prepare in the run's last pause leaves its cleared boxes; the snapshot is the run's.
    expect_model_state(m, c.at_pause == pauses ? std::optional(all_zero_texts()) : std::nullopt);
    expect_board_as_prepared();
}

constexpr Point kStartOf4{75, 164};

INSTANTIATE_TEST_SUITE_P(
    AtAPause, PrepareDuringRunTest,
    ::testing::Values(
        // Pause 25: the fifth step of the third drop, four steps left.
        PrepareCase{"FewerDropsThanDone", 25, "4", "2", kStartOf4, 4, 3, 30, 0},
        PrepareCase{"MoreDrops", 25, "4", "5", kStartOf4, 4, 5, 40, 0},
        // The prepare fails after the height and the ball; the run goes on.
        PrepareCase{"BadDropsText", 25, "4", "", kStartOf4, 4, 10, 65, 1},
        // Two rows for four steps: the rest of the fall leaves the board at the bottom.
        PrepareCase{"LowerThanTheStepsLeft", 25, "2", "10", Point{45, 224}, 2, 10, 51, 0},
        // No ball to move: the drop ends without one, then the run ends.
        PrepareCase{"HeightZeroMidDrop", 25, "0", "10", std::nullopt, 0, 3, 30, 0},
        PrepareCase{"HeightTenAfterADrop", 30, "$A", "10", std::nullopt, 10, 3, 30, 0},
        PrepareCase{"NegativeHeightOnTheLastStep", 29, "-3", "10", std::nullopt, -3, 3, 30, 0},
        // The prepare fails at the height: no ball until the drop ends, the run goes on.
        PrepareCase{"LettersForHeight", 25, "abc", "10", std::nullopt, 9, 10, 100, 1}),
    case_name);

TEST_F(RunTest, HistogramRepaintShowsTheLastSnapshotUntilTheDropEnds) {
    set_inputs("9", "10");
    depart();
    ModelRun m;
    m.whole_run(9, 10);
    set_inputs("9", "3");

    Texts boxes_after_repaint, boxes_after_drop;
    during_run([&](int pause) {
        if (pause == 15) {  // fifth step of the second drop
            expose(kHistogramArea);
            boxes_after_repaint = output_texts();
        }
        if (pause == 20) boxes_after_drop = output_texts();
    });
    depart();

    EXPECT_EQ(boxes_after_repaint, kTenDropTexts);
    ModelRun after_two = m;
    after_two.start(9);
    after_two.drops(1, 2);
    EXPECT_EQ(boxes_after_drop, after_two.texts());
    m.whole_run(9, 3);
    expect_model_state(m);

    // The run erases only its own bars: the snapshot's bars of the bins it never filled stay.
    int kept = 0;
    for (int k = 0; k < 10; ++k) {
        const int v = kTenDropSnapshot[k + 1];
        if (m.s.effectifs[k] != 0 || v <= 2) continue;
        ++kept;
        EXPECT_EQ(histo_pixel(30 * k + 15, 100 - v + 1), clBlue) << "bin " << k;
        EXPECT_EQ(histo_pixel(30 * k + 15, 98), clBlue) << "bin " << k;
    }
    EXPECT_GT(kept, 0) << "no bin of the snapshot lies outside the run's bars";
}

TEST_F(RunTest, EditingTheInputsDuringARunChangesNothingUntilTheNextRun) {
    set_inputs("9", "3");
    int pauses = 0;
    during_run([&](int pause) {
        pauses = pause;
        if (pause != 1) return;
        type_into(form->Edit1, "2");
        type_into(form->Edit5, "1");
        type_into(form->Edit9, "7");
    });
    depart();

    ASSERT_EQ(form->Edit1.Text(), "2");
    ASSERT_EQ(form->Edit5.Text(), "1");
    ASSERT_EQ(form->Edit9.Text(), "7");
    EXPECT_EQ(pauses, 30);
    EXPECT_EQ(form->Edit7.Text(), "3");
    EXPECT_EQ(form->etat.hauteur_lache, 9);
    EXPECT_EQ(form->etat.nombre_laches, 3);
    EXPECT_EQ(form->etat.duree_lache, 0);
    ModelRun m;
    m.whole_run(9, 3);
    expect_model_state(m);

    pauses = 0;
    during_run([&](int pause) { pauses = pause; });
    depart();
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(form->Edit7.Text(), "1");
    EXPECT_EQ(form->etat.hauteur_lache, 2);
    EXPECT_EQ(form->etat.nombre_laches, 1);
    EXPECT_EQ(form->etat.duree_lache, 7);
}

// ---------------------------------------------------------------------------------------------
// Out-of-range settings

struct OutOfRangeCase {
    const char* name;
    const char* height;
    std::int32_t value;
};

class OutOfRangeHeightTest : public RunTest,
                             public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(OutOfRangeHeightTest, DepartShowsAnErrorAndStartsNoRun) {
    const OutOfRangeCase& c = GetParam();
    set_inputs("9", "10");
    depart();
    click(form->Button3);
    const auto counts = form->etat.effectifs;

    set_inputs(c.height, "7", "3");
    int pauses = 0;
    during_run([&](int pause) { pauses = pause; });
    depart();

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].caption, "run_test");
    EXPECT_EQ(errors[0].text, "La hauteur du laché doit être un entier de 1 à 9.");

    // No drop, and what the last run left stays: counters, stop request, snapshot, settings.
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(draws_made(), 90);
    EXPECT_EQ(form->etat.effectifs, counts);
    EXPECT_EQ(form->etat.somme, 100.0);
    EXPECT_EQ(form->Edit7.Text(), "10");
    EXPECT_TRUE(form->etat.arret);
    EXPECT_EQ(form->etat.resultats, kTenDropSnapshot);
    EXPECT_EQ(form->etat.nombre_laches, 10);
    EXPECT_EQ(form->etat.duree_lache, 0);

    // What a prepare at that height does: cleared boxes, the board without a ball.
    EXPECT_EQ(output_texts(), all_zero_texts());
    EXPECT_FALSE(histogram_has_blue());
    EXPECT_EQ(form->etat.hauteur_lache, c.value);
    EXPECT_EQ(ball(), (Point{150, 30}));
    expect_board_as_prepared();

    // The refused DEPART leaves no run behind: the next one runs.
    set_inputs("9", "1");
    depart();
    EXPECT_EQ(form->Edit7.Text(), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Heights, OutOfRangeHeightTest,
    ::testing::Values(OutOfRangeCase{"Zero", "0", 0}, OutOfRangeCase{"Ten", "10", 10},
                      OutOfRangeCase{"FiftyOne", "51", 51}, OutOfRangeCase{"HexTen", "$A", 10},
                      OutOfRangeCase{"MinusThree", "-3", -3},
                      OutOfRangeCase{"Largest", "2147483647", 2147483647},
                      OutOfRangeCase{"Smallest", "-2147483648",
                                     std::numeric_limits<std::int32_t>::min()}),
    case_name);

class NoDropTest : public RunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoDropTest, ClearsTheBoxesAndTakesASnapshotOfZeros) {
    set_inputs("9", "10");
    depart();
    ASSERT_EQ(form->etat.resultats, kTenDropSnapshot);

    set_inputs("9", GetParam());
    int pauses = 0;
    during_run([&](int pause) { pauses = pause; });
    depart();

    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(form->etat.nombre_laches, platform::StrToInt(GetParam()));
    EXPECT_EQ(output_texts(), all_zero_texts());
    EXPECT_EQ(form->Edit7.Text(), "10");
    EXPECT_EQ(form->etat.resultats, kZeroSnapshot);
    EXPECT_EQ(board_pixel(150, 14), clBlue) << "the ball at its start";
    EXPECT_FALSE(histogram_has_blue());
    EXPECT_EQ(draws_made(), 90);
}

INSTANTIATE_TEST_SUITE_P(Drops, NoDropTest, ::testing::Values("0", "-5"), [](const auto& info) {
    return info.param[0] == '-' ? std::string("Minus5") : std::string(info.param);
});

TEST_F(RunTest, PauseAboveOneSecondIsCappedAndEdit9KeepsItsText) {
    set_inputs("1", "1", "20000");  // two pauses: after the step, after the drop
    const auto t0 = std::chrono::steady_clock::now();
    depart();
    const auto elapsed = std::chrono::steady_clock::now() - t0;

    EXPECT_EQ(form->etat.duree_lache, 1000);
    EXPECT_EQ(form->Edit9.Text(), "20000");
    EXPECT_EQ(form->Edit7.Text(), "1");
    // The pauses' own time at least; the bound above is half the uncapped pauses' time, so that
    // no machine's slowness reaches it.
    EXPECT_GE(elapsed, std::chrono::milliseconds(2000));
    EXPECT_LT(elapsed, std::chrono::seconds(20));
}

// ---------------------------------------------------------------------------------------------
// A prologue that fails

struct BadInputCase {
    const char* name;
    const char* height;
    const char* pause;
    const char* drops;
    const char* message;
    bool ball_drawn;
    Point ball;
    std::int32_t hauteur_lache;
    std::int32_t duree_lache;
};

class BadInputTest : public RunTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInputTest, KeepsWhatWasDoneBeforeTheFailingRead) {
    const BadInputCase& c = GetParam();
    set_inputs("9", "10");
    depart();
    click(form->Button3);
    const auto counts = form->etat.effectifs;

    set_inputs(c.height, c.drops, c.pause);
    int pauses = 0;
    during_run([&](int pause) { pauses = pause; });
    depart();

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].caption, "run_test");
    EXPECT_EQ(errors[0].text, c.message);

    // Done before the read.
    EXPECT_EQ(output_texts(), all_zero_texts());
    EXPECT_EQ(form->etat.frequences, (std::array<double, 10>{}));
    EXPECT_EQ(board_pixel(150, 14), clLime) << "the board is drawn again, the old ball gone";
    EXPECT_EQ(board_pixel(150, 30), clRed);
    EXPECT_FALSE(histogram_has_blue());
    EXPECT_EQ(board_pixel(90, 134) == clBlue, c.ball_drawn);
    EXPECT_EQ(count_inside_frame(form->PaintBox1.pixels(), clBlue) > 0, c.ball_drawn);
    EXPECT_EQ(ball(), c.ball);
    EXPECT_EQ(form->etat.hauteur_lache, c.hauteur_lache);
    EXPECT_EQ(form->etat.duree_lache, c.duree_lache);

    // Not done.
    EXPECT_EQ(pauses, 0);
    EXPECT_FALSE(form->running());
    EXPECT_EQ(form->etat.nombre_laches, 10);
    EXPECT_TRUE(form->etat.arret);
    EXPECT_EQ(form->etat.effectifs, counts);
    EXPECT_EQ(form->etat.somme, 100.0);
    EXPECT_EQ(form->Edit7.Text(), "10");
    EXPECT_EQ(form->etat.resultats, kTenDropSnapshot);
    EXPECT_EQ(draws_made(), 90);
}

INSTANTIATE_TEST_SUITE_P(
    Prologue, BadInputTest,
    ::testing::Values(BadInputCase{"Height",
                                   "abc",
                                   "3",
                                   "10",
                                   "'abc' n'est pas une valeur entière correcte.",
                                   false,
                                   {150, 30},
                                   9,
                                   0},
                      BadInputCase{"Pause",
                                   "5",
                                   "x",
                                   "10",
                                   "'x' n'est pas une valeur entière correcte.",
                                   true,
                                   {90, 134},
                                   5,
                                   0},
                      BadInputCase{"Drops",
                                   "5",
                                   "3",
                                   "",
                                   "'' n'est pas une valeur entière correcte.",
                                   true,
                                   {90, 134},
                                   5,
                                   3}),
    case_name);

// ---------------------------------------------------------------------------------------------
// Pixels after a run

TEST_F(RunTest, BarsAreBlueInsideLimeOutlines) {
    set_inputs("9", "10");
    depart();

    // Inside the histogram's frame: blue only one pixel inside each bar rectangle.
    constexpr std::array<int, 10> heights{0, 0, 20, 0, 40, 10, 0, 30, 0, 0};
    const platform::TRect inside{1, 1, 299, 99};
    std::string expected;
    for (int y = inside.top; y < inside.bottom; ++y) {
        for (int x = inside.left; x < inside.right; ++x) {
            const int k = x / 30, h = heights[k];
            const bool blue = x > 30 * k && x < 30 * k + 29 && y > 100 - h && y < 99;
            expected += blue ? 'B' : '.';
        }
        expected += '\n';
    }
    EXPECT_EQ(render(form->PaintBox2.pixels(), inside, colour_letter), expected);

    // Bar 4, 40 pixels high: its rectangle spans y 60 to 99, outlined in lime.
    EXPECT_EQ(histo_pixel(135, 59), clLime);
    EXPECT_EQ(histo_pixel(135, 60), clLime);
    EXPECT_EQ(histo_pixel(135, 61), clBlue);
    EXPECT_EQ(histo_pixel(135, 98), clBlue);
    EXPECT_EQ(histo_pixel(135, 99), clLime);
    // Two lime columns between bars 4 and 5.
    EXPECT_EQ(histo_pixel(148, 95), clBlue);
    EXPECT_EQ(histo_pixel(149, 95), clLime);
    EXPECT_EQ(histo_pixel(150, 95), clLime);
    EXPECT_EQ(histo_pixel(151, 95), clBlue);
}

struct FrameCase {
    const char* name;
    const char* height;
    const char* drops;
    TColor frame;
};

class BoardFrameTest : public RunTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(BoardFrameTest, NextDrawingIsFramedInThePensTheRunLeft) {
    const FrameCase& c = GetParam();
    ASSERT_EQ(histo_pixel(0, 0), platform::clBlack) << "a new canvas's pen";
    set_inputs(c.height, c.drops);
    depart();
    click(form->Button1);

    EXPECT_EQ(board_pixel(0, 0), c.frame);
    EXPECT_EQ(board_pixel(299, 150), c.frame);
    EXPECT_EQ(board_pixel(150, 299), c.frame);
    EXPECT_EQ(board_pixel(1, 1), clLime);
    // Every run leaves the histogram's pen lime, even one without a drop.
    EXPECT_EQ(histo_pixel(0, 0), clLime);
    EXPECT_EQ(histo_pixel(299, 99), clLime);
}

INSTANTIATE_TEST_SUITE_P(AfterRun, BoardFrameTest,
                         ::testing::Values(FrameCase{"DropMade", "9", "1", clBlue},
                                           FrameCase{"NoDrop", "9", "0", clBlue}),
                         case_name);

}  // namespace
