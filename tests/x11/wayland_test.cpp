// The window on Wayland, weston with its panel along the top, at twice the scale on a 1280 x 900
// screen: 640 x 450 in the window's own pixels, less the panel, is too small for the designed
// window. A Wayland program is told neither where its window is nor what the panel leaves free:
// the screenshot says both.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "../app/window_fixture.h"
#include "platform/qt/widgets.h"
#include "weston.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
constexpr int kDesignedHeight = 555;  // the window's outer height

// Drawn on the histogram, to find the window on the screen.
constexpr platform::TColor kMarker = 0xFF00FF;
constexpr platform::TRect kMarkerOnHistogram{4, 4, 12, 12};

// The screen's rows under the panel.
QRect free_area(const QImage& shot) {
    int y = 0;
    while (y < shot.height() && (shot.pixel(shot.width() / 2, y) & 0xFFFFFF) == kWestonPanel) ++y;
    return QRect(0, y, shot.width(), shot.height() - y);
}

// The top-left corner of the first area of `colour`, row by row; (-1, -1) when there is none.
QPoint find(const QImage& shot, QRgb colour) {
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == colour) return {x, y};
    return {-1, -1};
}

QRect qrect(const platform::TRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

std::string text(const QRect& r) {
    std::ostringstream out;
    out << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
    return out.str();
}

TEST_F(WindowTest, FitsTheFreeAreaAndShowsTheLastRowScrolledDown) {
    QWidget* window = platform::window(*form);
    auto* area = static_cast<QScrollArea*>(window);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(wait_until([&] { return bar->isVisible() && bar->maximum() > 0; },
                           "a vertical scroll bar, the window being lower than its controls"));
    bar->setValue(bar->maximum());
    process_events();

    platform::TCanvas& histogram = *form->PaintBox2.Canvas();
    histogram.Pen.Color = histogram.Brush.Color = kMarker;
    histogram.Rectangle(kMarkerOnHistogram.left, kMarkerOnHistogram.top, kMarkerOnHistogram.right,
                        kMarkerOnHistogram.bottom);
    form->Flush();
    QImage shot;
    QPoint marker;
    std::string why;
    ASSERT_TRUE(wait_until(
        [&] {
            shot = weston_screenshot(why);
            marker = shot.isNull() ? QPoint(-1, -1) : find(shot, kMarker);
            return marker.x() >= 0;
        },
        "the histogram's marker on the screen"))
        << why;

    // Where the screen shows the window, and a control of its client area, in the screen's pixels.
    const qreal ratio = window->devicePixelRatioF();
    const QPoint marker_on_client(form->PaintBox2.Left + kMarkerOnHistogram.left,
                                  form->PaintBox2.Top + kMarkerOnHistogram.top);
    const auto on_screen = [&](const QRect& on_client) {
        const QPoint from_marker = on_client.topLeft() - marker_on_client;
        return QRect(marker + from_marker * ratio, on_client.size() * ratio);
    };
    const QMargins margins = window->windowHandle()->frameMargins();
    const QPoint client_in_frame =
        platform::client(*form)->mapTo(window, QPoint(0, 0)) + QPoint(margins.left(), margins.top());
    const QRect frame = on_screen(QRect(-client_in_frame, window->frameGeometry().size()));

    const QRect free = free_area(shot);
    ASSERT_GT(free.top(), 0) << "no panel along the top of the screen";
    ASSERT_LT(free.height(), kDesignedHeight * ratio)
        << "the screen is not small enough for this test";
    // Qt gives the frame's margins in whole pixels of the window, each rounded from the screen's:
    // the frame found from them may stand out by up to one pixel of the window on each side.
    const int rounding = static_cast<int>(std::ceil(ratio));
    EXPECT_TRUE(free.adjusted(-rounding, -rounding, rounding, rounding).contains(frame))
        << "the window's frame is " << text(frame) << ", the free area " << text(free);

    // Scrolled down, the frequency row and its sum show whole, inside the window and the screen.
    const QRect viewport(platform::client(*form)->mapFrom(area->viewport(), QPoint(0, 0)),
                         area->viewport()->size());
    const auto check_shown = [&](const platform::TControl& control) {
        SCOPED_TRACE(control.Name);
        const QRect on_client = qrect(control.BoundsRect());
        EXPECT_TRUE(viewport.contains(on_client)) << "out of the scrolled view";
        const QRect at = on_screen(on_client);
        EXPECT_TRUE(free.contains(at))
            << "on the screen at " << text(at) << ", the free area " << text(free);
        return at & free;
    };
    // The empty boxes are white inside; the label's text is dark on the window colour.
    for (platform::TEdit* box : form->sorties()) {
        const QRect at = check_shown(*box);
        if (!at.isEmpty()) {
            EXPECT_EQ(shot.pixel(at.center()) & 0xFFFFFF, 0xFFFFFFu) << box->Name;
        }
    }
    const QRect sum_label = check_shown(form->Label5);
    int dark = 0;
    for (int y = sum_label.top(); y <= sum_label.bottom(); ++y)
        for (int x = sum_label.left(); x <= sum_label.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 96;
    EXPECT_GT(dark, 0) << "no text where \"Somme\" is";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_SCALE_FACTOR", "2", 1);
    const std::string failure = start_weston({kScreenWidth, kScreenHeight});
    if (!failure.empty()) {
        std::fprintf(stderr, "no Wayland compositor for these tests: %s\n", failure.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
