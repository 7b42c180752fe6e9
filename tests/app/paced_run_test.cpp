// A run at pause 0 puts its drawing and texts on screen once per display frame. What the window
// shows at the end, and what STOP, a prepare and a repaint do during the run, must be exactly
// what a run that shows every pause gives. CTest runs this program twice: in the C locale, and
// with LC_ALL=fr_FR.UTF-8, whose decimal separator is a comma.
#include <QImage>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/widgets.h"
#include "tests/shown_client.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;

// What one run left: the window as the screen shows it, every field's text, the counters.
struct Outcome {
    QImage screen;
    std::vector<std::string> texts;
    std::array<std::int32_t, 10> effectifs{};
    std::array<std::int32_t, 12> resultats{};
    int paint_handler_calls = 0;
};

struct Case {
    const char* name;
    const char* height;
    const char* drops;
    int at_pause;  // when `during` acts; 0: never
    void (*during)(TForm1&, WindowTest&);
};

class PacedRunTest : public WindowTest, public ::testing::WithParamInterface<Case> {
  protected:
    void TearDown() override {
        platform::Application()->set_frame_interval(std::nullopt);
        WindowTest::TearDown();
    }

    Outcome run_with_frame_interval(std::chrono::nanoseconds interval) {
        open_window();
        platform::Application()->set_frame_interval(interval);
        const Case& c = GetParam();
        Outcome out;
        // Counted from here: the flushes of the run must never call them.
        for (platform::TPaintBox* box : {&form->PaintBox1, &form->PaintBox2})
            count_calls(box->OnPaint, out.paint_handler_calls);
        form->Edit1.SetText(c.height);
        form->Edit5.SetText(c.drops);
        form->Edit9.SetText("0");
        on_each_pause([&](int pause) {
            if (!form->running()) return false;
            if (pause == c.at_pause) c.during(*form, *this);
            return true;
        });
        click(form->Button2);
        process_events();
        out.screen = shown_client(*form);
        for (platform::TWinControl* control : form->win_controls())
            if (auto* edit = dynamic_cast<platform::TEdit*>(control))
                out.texts.push_back(edit->Name + "=" + edit->Text());
        out.effectifs = form->etat.effectifs;
        out.resultats = form->etat.resultats;
        return out;
    }
};

std::string first_difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int differ = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && differ++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return differ ? first + " and " + std::to_string(differ - 1) + " more pixels differ" : "";
}

TEST_P(PacedRunTest, EndsAsARunThatShowsEveryPause) {
    const Outcome every_pause = run_with_frame_interval(0ns);
    // Far longer than the run: nothing but the forced flushes reaches the screen.
    const Outcome paced = run_with_frame_interval(1h);
    EXPECT_EQ(first_difference(paced.screen, every_pause.screen), "");
    EXPECT_EQ(paced.texts, every_pause.texts);
    EXPECT_EQ(paced.effectifs, every_pause.effectifs);
    EXPECT_EQ(paced.resultats, every_pause.resultats);
    const bool repaints = GetParam().at_pause != 0 &&
                          std::string(GetParam().name).find("Repaint") != std::string::npos;
    EXPECT_EQ(paced.paint_handler_calls, repaints ? 1 : 0) << "a flush ran a paint handler";
    EXPECT_EQ(every_pause.paint_handler_calls, paced.paint_handler_calls);
}

void press_stop(TForm1& form, WindowTest&) { form.arret_experiences(&form.Button3); }
void prepare(TForm1& form, WindowTest&) {
    form.Edit1.SetText("5");
    form.initialisation(&form.Button1);
}
void repaint_histogram(TForm1& form, WindowTest&) {
    const platform::TPaintBox& h = form.PaintBox2;
    platform::client(form)->repaint(h.Left + 40, h.Top, 100, h.Height);
}
void repaint_board(TForm1& form, WindowTest&) {
    const platform::TPaintBox& b = form.PaintBox1;
    platform::client(form)->repaint(b.Left, b.Top + 100, b.Width, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PacedRunTest,
    ::testing::Values(Case{"ToItsEnd", "9", "40", 0, nullptr},
                      Case{"StopMidRun", "9", "40", 123, press_stop},
                      Case{"PrepareMidDrop", "9", "40", 57, prepare},
                      Case{"RepaintOfTheHistogramMidDrop", "9", "40", 84, repaint_histogram},
                      Case{"RepaintOfTheBoardAfterADrop", "3", "40", 40, repaint_board}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
