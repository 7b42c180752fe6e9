// The program itself, launched again and again on the X server with its window manager: its first
// paint is one paint in every launch, and its window is named for taskbars by the application's
// title. Whether an expose of the first mapping comes before or after the first paint differs
// from launch to launch.
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "tests/wait.h"

namespace {

constexpr int kLaunches = 20;
// Long enough for an expose that came after the first paint to have been repainted.
constexpr int kSettleMs = 500;

// The board's top-left corner in the client area, on its frame, and a point of the bare window
// that is in view on the smallest screen these launches have (640 x 450 at twice the scale).
constexpr QPoint kBoardFrame{216, 32};
constexpr QPoint kBareWindow{5, 400};

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "launch_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* qt = new QGuiApplication(argc, argv);  // outlives Qt's own globals
    return *qt;
}

xcb_connection_t* connection() {
    return application().nativeInterface<QNativeInterface::QX11Application>()->connection();
}

std::string property(xcb_window_t window, const char* name) {
    xcb_connection_t* c = connection();
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_NONE) return "(no such atom)";
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> value(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr),
        &std::free);
    if (!value || value->type == XCB_NONE) return "(not set)";
    return std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                       xcb_get_property_value_length(value.get()));
}

// talvo1 running on the test's X server, and its window once it shows the board.
class Launch {
  public:
    Launch() {
        application();
        process_.start(GALTON_TALVO1, {});
        if (!process_.waitForStarted(10000)) return;
        QProcess search;
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        while (!window_ && std::chrono::steady_clock::now() < deadline) {
            search.start("xdotool", {"search", "--onlyvisible", "--pid",
                                     QString::number(process_.processId()), "--name", "TALVO"});
            search.waitForFinished(5000);
            window_ = search.readAllStandardOutput().split('\n').front().toUInt();
            if (!window_) QTest::qWait(20);
        }
        drawn_ = window_ && shown_frame();
    }
    ~Launch() {
        process_.terminate();
        process_.waitForFinished(10000);
    }

    // 0 until the window was found.
    xcb_window_t window() const { return window_; }
    // Whether the window came to show the board.
    bool drawn() const { return drawn_; }
    // The colour of the board's frame once the window shows the board. Right after it first
    // does, one reading may find the frame's corner in the window colour (on fluxbox at a scale,
    // while the window is fitted to its frame): read again.
    std::optional<QRgb> shown_frame() const {
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            const QRgb frame = pixel(kBoardFrame);
            if (frame != pixel(kBareWindow)) return frame;
            QTest::qWait(10);
        }
        return std::nullopt;
    }
    QRgb pixel(QPoint at) const {
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(window_, at.x(), at.y(), 1, 1).toImage();
        return shot.isNull() ? 0 : shot.pixel(0, 0) & 0xFFFFFF;
    }

  private:
    QProcess process_;
    xcb_window_t window_ = 0;
    bool drawn_ = false;
};

TEST(LaunchTest, TheFirstBoardHasItsBlackFrameInEveryLaunch) {
    int black = 0;
    for (int i = 1; i <= kLaunches; ++i) {
        SCOPED_TRACE("launch " + std::to_string(i));
        Launch launch;
        ASSERT_NE(launch.window(), 0u) << "no window of talvo1";
        ASSERT_TRUE(launch.drawn()) << "the board was never drawn";
        QTest::qWait(kSettleMs);
        // A second run of the board's handler draws the frame with the pen the ball left blue.
        const std::optional<QRgb> frame = launch.shown_frame();
        ASSERT_TRUE(frame) << "the board is no longer shown";
        EXPECT_EQ(*frame, 0x000000u) << "the frame is " << std::hex << *frame;
        black += *frame == 0x000000u;
    }
    std::printf("black frame in %d of %d launches\n", black, kLaunches);
}

TEST(LaunchTest, TheIconNameIsTheTitleAndTheCaptionTheDesignedOne) {
    Launch launch;
    ASSERT_NE(launch.window(), 0u) << "no window of talvo1";
    EXPECT_EQ(property(launch.window(), "_NET_WM_ICON_NAME"), "talvo1");
    EXPECT_EQ(property(launch.window(), "WM_ICON_NAME"), "talvo1");
    EXPECT_EQ(property(launch.window(), "_NET_WM_NAME"), "TALVO_EQUIPROBABILITE ");
    EXPECT_EQ(property(launch.window(), "WM_NAME"), "TALVO_EQUIPROBABILITE ");
}

}  // namespace
