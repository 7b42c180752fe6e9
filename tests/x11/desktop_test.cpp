// The window on a real X server with a window manager: what another window uncovers, what comes
// into view by scrolling or enlarging, the error box that covers the board, keys that the window
// system delivers.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../app/window_fixture.h"
#include "other_window.h"
#include "platform/qt/widgets.h"

namespace {

using platform::clBlue;
using platform::clBtnFace;
using platform::clLime;
using platform::TColor;
using platform::TPaintBox;

// The first run after start-up at height 9, ten drops: its frequencies, then the snapshot.
const std::vector<std::string> kRunTexts{"0", "0",  "20", "0", "40", "10",
                                         "0", "30", "0",  "0", "100"};
const std::vector<std::string> kZeros(11, "0");

// A point of the histogram above every bar of the snapshot, and one inside the bar of bin 4.
constexpr int kAboveBarsX = 135, kAboveBarsY = 20;
constexpr int kBin4X = 135, kBin4Y = 80;

class DesktopTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        activate();
    }

    void activate() { ASSERT_TRUE(activate_window(platform::window(*form))); }

    // The first run's ten drops, then a prepare: the boxes show 0 and the histogram no bar,
    // while the snapshot holds the run's result.
    void run_then_prepare() {
        run("9", "10");
        ASSERT_EQ(output_texts(), kRunTexts);
        click(form->Button1);
        process_events();
        ASSERT_EQ(output_texts(), kZeros);
    }

    // What the histogram's handler alone leaves, in the bitmap and on the screen: the snapshot's
    // bars on the window colour, and the board not prepared (its ball marked at x -7).
    void expect_snapshot_bars_on_the_window_colour() {
        EXPECT_EQ(form->etat.x_bille, -7) << "the board was prepared";
        EXPECT_EQ(histo_pixel(kAboveBarsX, kAboveBarsY), clBtnFace);
        EXPECT_EQ(histo_pixel(kBin4X, kBin4Y), clBlue);
        EXPECT_TRUE(screen_shows(form->PaintBox2, kAboveBarsX, kAboveBarsY, clBtnFace));
        EXPECT_TRUE(screen_shows(form->PaintBox2, kBin4X, kBin4Y, clBlue));
    }

    QRect on_screen(const TPaintBox& box) const {
        return QRect(platform::client(*form)->mapToGlobal(QPoint(box.Left, box.Top)),
                     QSize(box.Width, box.Height));
    }

    // Resized to `size` as the X server has it, with every size the window manager reported
    // before handled: Qt takes a resize at once, and a notification of an earlier size (the
    // window's fitting to its frame, just after it was shown) may still be on its way, which
    // would bring the histogram into view for a moment.
    ::testing::AssertionResult resize_window(const QSize& size) {
        QWidget* window = platform::window(*form);
        xcb_connection_t* c =
            qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const auto server_size = [&] {
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
                xcb_get_geometry_reply(
                    c, xcb_get_geometry(c, static_cast<xcb_window_t>(window->winId())), nullptr),
                &std::free);
            return g ? QSize(g->width, g->height) : QSize();
        };
        return wait_until_retrying([&] { window->resize(size); },
                                   [&] {
                                       if (server_size() != size) return false;
                                       process_events();  // what the server sent before its answer
                                       return window->size() == size;
                                   },
                                   "the window resized to " + std::to_string(size.width()) + " x " +
                                       std::to_string(size.height()) + " on the X server");
    }

    // Another window over `area` of the screen, then taken away again.
    void cover_and_uncover(const QRect& area) {
        ASSERT_TRUE(another_window_over(area));
        process_events();
    }

    // What the screen shows at a point of a paint box, read from the window itself: right even
    // while Qt does not yet know where the window manager put the window.
    TColor screen_pixel(const TPaintBox& box, int x, int y) const {
        QWidget* window = platform::window(*form);
        const QPoint at = platform::client(*form)->mapTo(window, QPoint(box.Left + x, box.Top + y));
        const QImage shot =
            window->screen()->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage();
        return shot.pixel(0, 0) & 0xFFFFFF;
    }

    // The screen shows `colour` there, or will: what the window system uncovers is repainted
    // once its expose arrives.
    ::testing::AssertionResult screen_shows(const TPaintBox& box, int x, int y, TColor colour) {
        TColor shown = 0;
        char what[96];
        std::snprintf(what, sizeof what, "%06X at (%d, %d) of %s on screen", colour, x, y,
                      box.Name.c_str());
        ::testing::AssertionResult result =
            wait_until([&] { return (shown = screen_pixel(box, x, y)) == colour; }, what);
        if (!result) {
            std::snprintf(what, sizeof what, ", which shows %06X", shown);
            result << what;
        }
        return result;
    }
};

TEST_F(DesktopTest, UncoveringOnePaintBoxRunsItsHandlerAlone) {
    run_then_prepare();
    if (HasFatalFailure()) return;

    SCOPED_TRACE("the histogram alone");
    form->etat.x_bille = -7;  // a repaint of the board would move it back
    cover_and_uncover(on_screen(form->PaintBox2).adjusted(20, 10, -20, -10));
    EXPECT_TRUE(wait_until([&] { return output_texts() == kRunTexts; },
                           "the histogram's handler to show the snapshot"));
    process_events();
    expect_snapshot_bars_on_the_window_colour();

    SCOPED_TRACE("the board alone");
    cover_and_uncover(on_screen(form->PaintBox1).adjusted(20, 20, -20, -20));
    EXPECT_TRUE(wait_until([&] { return output_texts() == kZeros; },
                           "the board's handler to clear the boxes"));
    EXPECT_EQ(form->etat.x_bille, 150) << "the ball back at the start of height 9";
    EXPECT_EQ(histo_pixel(kBin4X, kBin4Y), clLime) << "and clears the whole histogram";
    // Drawn beyond the repaint's area: on screen with the flush that follows it.
    EXPECT_TRUE(screen_shows(form->PaintBox2, kBin4X, kBin4Y, clLime));
}

// Closing an error box uncovers the board, whose repaint meets the same failure: the user must
// still reach the field to correct it.
TEST_F(DesktopTest, TheBoardUncoveredByAnErrorBoxDoesNotShowItAgain) {
    platform::Application()->set_error_box(nullptr);  // the real modal box
    int board_repaints = 0;
    count_calls(form->PaintBox1.OnPaint, board_repaints);
    std::vector<std::string> shown;
    ::testing::AssertionResult box_over_board = ::testing::AssertionSuccess();
    int repaints_before_closing = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        // On screen, where the window manager put it: over the board. (Its geometry without the
        // frame: Qt may have no frame for it yet, and give a frame geometry of one pixel.)
        box_over_board = wait_exposed(box);
        if (box_over_board)
            box_over_board =
                wait_until([&] { return box->geometry().intersects(on_screen(form->PaintBox1)); },
                           "the error box over the board");
        shown.push_back(box->text().toStdString());
        repaints_before_closing = board_repaints;
        box->accept();
    });
    closer.start(20);
    // What closing the box uncovered is repainted, and what that repaint shows is shown.
    const auto repainted_after_closing = [&] {
        const auto repainted = wait_until([&] { return board_repaints > repaints_before_closing; },
                                          "the board's repaint once the box is closed");
        process_events();
        return repainted;
    };

    form->Edit1.SetText("abc");
    click(form->Button1);
    ASSERT_TRUE(wait_until([&] { return shown.size() == 1u; }, "the error box"));
    ASSERT_TRUE(box_over_board);
    ASSERT_TRUE(repainted_after_closing());
    EXPECT_EQ(shown.size(), 1u) << "shown again by the repaint that its closing caused";

    SCOPED_TRACE("after typing");
    QTest::keyClicks(platform::line_edit(form->Edit1), "x");
    QTest::keyClick(platform::line_edit(form->Edit1), Qt::Key_Backspace);
    cover_and_uncover(on_screen(form->PaintBox1).adjusted(20, 20, -20, -20));
    ASSERT_TRUE(wait_until([&] { return shown.size() == 2u; },
                           "the same failure shown again after the user acts"));
    EXPECT_EQ(shown[1], shown[0]);
    ASSERT_TRUE(repainted_after_closing());
    EXPECT_EQ(shown.size(), 2u);
    closer.stop();
}

// Drawing done while a part of a paint box is out of view never reached the screen: when that
// part comes into view its handler paints it.
TEST_F(DesktopTest, WhatComesIntoViewIsRepaintedByItsHandler) {
    // The window of the form under test: each case opens a new one.
    const auto window = [&] { return static_cast<QScrollArea*>(platform::window(*form)); };
    const auto histogram_in_view = [&] {
        return platform::client(*form)->visibleRegion().intersects(
            QRect(form->PaintBox2.Left, form->PaintBox2.Top, form->PaintBox2.Width,
                  form->PaintBox2.Height));
    };
    struct Case {
        const char* name;
        std::function<::testing::AssertionResult()> bring_into_view;
    };
    const std::vector<Case> cases{
        {"scrolled",
         [&] {
             window()->verticalScrollBar()->setValue(window()->verticalScrollBar()->maximum());
             return ::testing::AssertionSuccess();
         }},
        {"enlarged",
         [&] {
             return resize_window({620, 600});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole board in view, the histogram out of view: no horizontal scroll bar, and the
        // viewport ends above the histogram's top at 336.
        ASSERT_TRUE(resize_window({620, 334}));
        run_then_prepare();
        if (HasFatalFailure()) return;

        ASSERT_FALSE(histogram_in_view())
            << "the window manager gave the window another size: " << window()->width() << " x "
            << window()->height();
        form->etat.x_bille = -7;  // a repaint of the board would move it back
        ASSERT_TRUE(c.bring_into_view());
        ASSERT_TRUE(wait_until([&] { return output_texts() == kRunTexts; },
                               "the histogram's handler to run"));
        process_events();
        expect_snapshot_bars_on_the_window_colour();
        open_window();
        activate();
    }
}

// Enter and the keypad's Enter, typed on the X server, press the focused button.
TEST_F(DesktopTest, EnterPressesTheFocusedButton) {
    for (const char* key : {"Return", "KP_Enter"}) {
        SCOPED_TRACE(key);
        form->Edit1.SetText("9");
        form->Edit5.SetText("3");
        form->Edit9.SetText("0");
        form->Edit7.SetText("");
        platform::widget(form->Button2)->setFocus(Qt::TabFocusReason);
        // The X server sends a key to the window that has its focus.
        ASSERT_TRUE(wait_until(
            [&] {
                return platform::window(*form)->isActiveWindow() &&
                       platform::widget(form->Button2)->hasFocus();
            },
            "DEPART to have the focus in the active window"));
        ASSERT_EQ(QProcess::execute("xdotool", {"key", key}), 0) << "xdotool failed";
        EXPECT_TRUE(wait_until([&] { return form->Edit7.Text() == "3"; }, "the run of 3 drops"));
    }
}

// Return held down on DEPART: the X server repeats the key, and the repeats start no run after
// the first has ended.
TEST_F(DesktopTest, HoldingReturnOnDepartStartsOneRun) {
    form->Edit1.SetText("9");
    form->Edit5.SetText("3");
    form->Edit9.SetText("0");
    count_departs();
    struct RepeatCounter : QObject {
        int repeats = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->isAutoRepeat())
                ++repeats;
            return false;
        }
    } counter;
    QWidget* button = platform::widget(form->Button2);
    button->installEventFilter(&counter);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(
        wait_until([&] { return platform::window(*form)->isActiveWindow() && button->hasFocus(); },
                           "DEPART to have the focus in the active window"));
    // The X server starts repeating a held key after 660 ms, then 25 times a second.
    QProcess held;
    held.start("sh", {"-c", "xdotool keydown Return && sleep 1.5 && xdotool keyup Return"});
    ASSERT_TRUE(wait_until([&] { return held.state() == QProcess::NotRunning; }, "xdotool"));
    ASSERT_EQ(held.exitCode(), 0) << "xdotool failed";
    process_events();
    button->removeEventFilter(&counter);
    ASSERT_GT(counter.repeats, 0) << "the X server did not repeat the key";
    EXPECT_EQ(departs, 1) << "after " << counter.repeats << " repeats";
    EXPECT_EQ(form->Edit7.Text(), "3");
}

}  // namespace
