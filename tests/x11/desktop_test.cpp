// The window on a real X server with a window manager: what another window uncovers, what comes
// into view by scrolling or enlarging, the error box that covers the board, keys that the window
// system delivers.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "../app/window_fixture.h"
#include "other_window.h"

namespace {

using platform::clBlue;
using platform::clBtnFace;
using platform::clLime;
using platform::TColor;
using platform::TPaintBox;

// The first run after start-up at height 9, ten drops: its frequencies, then the snapshot.
const std::vector<std::string> kRunTexts{"0", "0", "20", "0", "40", "10", "0", "30", "0", "0", "100"};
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

    void activate() {
        form->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->window()));
    }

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
        EXPECT_EQ(screen_pixel(form->PaintBox2, kAboveBarsX, kAboveBarsY), clBtnFace);
        EXPECT_EQ(screen_pixel(form->PaintBox2, kBin4X, kBin4Y), clBlue);
    }

    // Waits for `done` while Qt delivers what the X server sends.
    bool wait_for(const std::function<bool()>& done, int ms = 2000) {
        return QTest::qWaitFor(done, ms);
    }
    // Lets the X server's replies and exposes arrive.
    void settle(int ms = 150) { QTest::qWait(ms); }

    void run(const char* height, const char* drops) {
        form->Edit1.SetText(height);
        form->Edit5.SetText(drops);
        form->Edit9.SetText("0");
        click(form->Button2);
        process_events();
    }

    QRect on_screen(const TPaintBox& box) const {
        return QRect(form->client()->mapToGlobal(QPoint(box.Left, box.Top)),
                     QSize(box.Width, box.Height));
    }

    // Another window over `area` of the screen, then taken away again.
    void cover_and_uncover(const QRect& area) {
        ASSERT_TRUE(another_window_over(area));
        process_events();
    }

    // What the screen shows at a point of a paint box.
    TColor screen_pixel(const TPaintBox& box, int x, int y) const {
        const QPoint at = on_screen(box).topLeft() + QPoint(x, y);
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
        return shot.pixel(0, 0) & 0xFFFFFF;
    }
};

TEST_F(DesktopTest, UncoveringOnePaintBoxRunsItsHandlerAlone) {
    run_then_prepare();
    if (HasFatalFailure()) return;

    SCOPED_TRACE("the histogram alone");
    form->etat.x_bille = -7;  // a repaint of the board would move it back
    cover_and_uncover(on_screen(form->PaintBox2).adjusted(20, 10, -20, -10));
    EXPECT_TRUE(wait_for([&] { return output_texts() == kRunTexts; }))
        << "the histogram's handler shows the snapshot";
    settle();
    expect_snapshot_bars_on_the_window_colour();

    SCOPED_TRACE("the board alone");
    cover_and_uncover(on_screen(form->PaintBox1).adjusted(20, 20, -20, -20));
    EXPECT_TRUE(wait_for([&] { return output_texts() == kZeros; }))
        << "the board's handler clears the boxes";
    settle();
    EXPECT_EQ(form->etat.x_bille, 150) << "the ball back at the start of height 9";
    EXPECT_EQ(histo_pixel(kBin4X, kBin4Y), clLime) << "and clears the whole histogram";
    EXPECT_EQ(screen_pixel(form->PaintBox2, kBin4X, kBin4Y), clLime);
}

// Closing an error box uncovers the board, whose repaint meets the same failure: the user must
// still reach the field to correct it.
TEST_F(DesktopTest, TheBoardUncoveredByAnErrorBoxDoesNotShowItAgain) {
    platform::Application()->set_error_box(nullptr);  // the real modal box
    std::vector<std::string> shown;
    QRect box_area;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        QTest::qWait(100);  // on screen over the board
        box_area = box->frameGeometry();
        shown.push_back(box->text().toStdString());
        box->accept();
    });
    closer.start(20);

    form->Edit1.SetText("abc");
    click(form->Button1);
    ASSERT_TRUE(wait_for([&] { return shown.size() == 1u; })) << "no error box";
    settle(500);
    ASSERT_TRUE(box_area.intersects(on_screen(form->PaintBox1))) << "the box was not over the board";
    EXPECT_EQ(shown.size(), 1u) << "shown again by the repaint that its closing caused";

    SCOPED_TRACE("after typing");
    QTest::keyClicks(form->Edit1.line_edit(), "x");
    QTest::keyClick(form->Edit1.line_edit(), Qt::Key_Backspace);
    cover_and_uncover(on_screen(form->PaintBox1).adjusted(20, 20, -20, -20));
    ASSERT_TRUE(wait_for([&] { return shown.size() == 2u; }))
        << "after the user acts, the same failure is shown again";
    EXPECT_EQ(shown[1], shown[0]);
    settle(300);
    EXPECT_EQ(shown.size(), 2u);
    closer.stop();
}

// Drawing done while a part of a paint box is out of view never reached the screen: when that
// part comes into view its handler paints it.
TEST_F(DesktopTest, WhatComesIntoViewIsRepaintedByItsHandler) {
    // The window of the form under test: each case opens a new one.
    const auto window = [&] { return static_cast<QScrollArea*>(form->window()); };
    struct Case {
        const char* name;
        std::function<void()> bring_into_view;
    };
    const std::vector<Case> cases{
        {"scrolled",
         [&] { window()->verticalScrollBar()->setValue(window()->verticalScrollBar()->maximum()); }},
        {"enlarged", [&] { window()->resize(620, 600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole board in view, the histogram out of view: no horizontal scroll bar, and the
        // viewport ends above the histogram's top at 336.
        window()->resize(620, 334);
        ASSERT_TRUE(wait_for([&] { return window()->height() == 334; }));
        settle();
        run_then_prepare();
        if (HasFatalFailure()) return;

        form->etat.x_bille = -7;  // a repaint of the board would move it back
        c.bring_into_view();
        ASSERT_TRUE(wait_for([&] { return output_texts() == kRunTexts; }))
            << "the histogram's handler did not run";
        settle();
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
        form->Button2.widget()->setFocus(Qt::TabFocusReason);
        process_events();
        ASSERT_EQ(QProcess::execute("xdotool", {"key", key}), 0) << "xdotool failed";
        EXPECT_TRUE(wait_for([&] { return form->Edit7.Text() == "3"; })) << "no run";
    }
}

}  // namespace
