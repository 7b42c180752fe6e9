// The window on a screen smaller than its designed outer size: 1280 x 900 at twice the scale,
// 640 x 450 in the window's own pixels.
#include <QDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "../app/window_fixture.h"
#include "platform/qt/widgets.h"

namespace {

TEST_F(WindowTest, TheFrameStaysInsideTheScreensAvailableArea) {
    QWidget* window = platform::window(*form);
    const QRect available = window->screen()->availableGeometry();
    ASSERT_LT(available.height(), 555) << "the screen is not small enough for this test";
    ASSERT_TRUE(wait_until([&] { return window->frameGeometry() != window->geometry(); },
                           "the window manager to give the window its frame"));
    // The window is fitted to the frame once the window manager has reported it.
    EXPECT_TRUE(wait_until([&] { return available.contains(window->frameGeometry()); },
                           "the frame inside the available area"))
        << "frame " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height()
        << " on an available area of " << available.width() << "x" << available.height();

    // The frequency row, off the bottom, is reached by scrolling.
    auto* area = static_cast<QScrollArea*>(window);
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    area->ensureWidgetVisible(platform::widget(form->Edit15));
    const QPoint sum = platform::widget(form->Edit15)->mapTo(area->viewport(), QPoint(0, 0));
    EXPECT_TRUE(
        area->viewport()->rect().contains(QRect(sum, platform::widget(form->Edit15)->size())));
}

// Only the height is short of the screen: the vertical bar's width is added to the frame, so that
// the client keeps the controls' full width and no horizontal bar comes.
TEST_F(WindowTest, LimitedInHeightOnlyItGetsNoHorizontalScrollBar) {
    auto* area = static_cast<QScrollArea*>(platform::window(*form));
    const QRect available = area->screen()->availableGeometry();
    ASSERT_LT(available.height(), 555) << "the screen is not small enough for this test";
    ASSERT_GT(available.width(), 583 + area->verticalScrollBar()->sizeHint().width())
        << "the screen is not wide enough for this test";
    ASSERT_TRUE(wait_until([&] { return area->frameGeometry() != area->geometry(); },
                           "the window manager to give the window a frame"));
    QTest::qWait(200);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
        << "a viewport of " << area->viewport()->width() << " for a client of "
        << platform::client(*form)->minimumWidth();
    EXPECT_TRUE(available.contains(area->frameGeometry()));
}

// A dialog closing over the board leaves it as it was shown, no handler run: where the server
// has the dialog's frame, in its device pixels, is where it was in the window's.
TEST_F(WindowTest, ADialogClosingOverTheBoardRunsNoHandlerAtTwiceTheScale) {
    ASSERT_TRUE(activate_window(platform::window(*form)));
    int board = 0, histogram = 0;
    count_calls(form->PaintBox1.OnPaint, board);
    count_calls(form->PaintBox2.OnPaint, histogram);
    const QRect on_screen(
        platform::client(*form)->mapToGlobal(QPoint(form->PaintBox1.Left, form->PaintBox1.Top)),
        QSize(form->PaintBox1.Width, form->PaintBox1.Height));
    QDialog dialog(platform::window(*form));
    dialog.setGeometry(on_screen.left() + 30, on_screen.top() + 30, 100, 60);
    dialog.show();
    ASSERT_TRUE(wait_exposed(&dialog));
    QTest::qWait(300);
    ASSERT_TRUE(dialog.frameGeometry().intersects(on_screen)) << "not over the board";
    dialog.close();
    ASSERT_TRUE(wait_until([&] { return !dialog.isVisible(); }, "the dialog to close"));
    QTest::qWait(300);  // what the server sends once it is gone
    EXPECT_EQ(board, 0);
    EXPECT_EQ(histogram, 0);
}

}  // namespace
