// Waiting for what Qt and the window system owe a test: on a condition, never for a fixed time,
// up to a limit that a machine loaded by parallel builds, or a test under the sanitizers, stays
// well within. A wait that gives up says what it waited for and for how long.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

inline constexpr std::chrono::milliseconds kWaitLimit{30'000};
// How often a request that the X server or the window manager may drop is made again.
inline constexpr std::chrono::milliseconds kRetryEvery{2'000};

namespace wait_detail {

inline std::string seconds_since(std::chrono::steady_clock::time_point start) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return text;
}

inline std::string window_name(const QWidget* window) {
    return "the window \"" + window->windowTitle().toStdString() + "\"";
}

}  // namespace wait_detail

// Lets Qt deliver events until `done`.
inline ::testing::AssertionResult wait_until(const std::function<bool()>& done,
                                             const std::string& what) {
    const auto start = std::chrono::steady_clock::now();
    if (QTest::qWaitFor(done, static_cast<int>(kWaitLimit.count())))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "gave up after " << wait_detail::seconds_since(start) << " waiting for " << what;
}

// Does `request`, then waits for `done`, making the request again every kRetryEvery: for what
// the window manager may ignore or the X server lose (an activation, a resize).
inline ::testing::AssertionResult wait_until_retrying(const std::function<void()>& request,
                                                      const std::function<bool()>& done,
                                                      const std::string& what) {
    const auto start = std::chrono::steady_clock::now();
    int requests = 0;
    do {
        request();
        ++requests;
        if (QTest::qWaitFor(done, static_cast<int>(kRetryEvery.count())))
            return ::testing::AssertionSuccess();
    } while (std::chrono::steady_clock::now() - start < kWaitLimit);
    return ::testing::AssertionFailure() << "gave up after " << wait_detail::seconds_since(start)
                                         << " and " << requests << " requests waiting for " << what;
}

// Mapped and exposed by the window system.
inline ::testing::AssertionResult wait_exposed(QWidget* window) {
    return wait_until(
        [window] { return window->windowHandle() && window->windowHandle()->isExposed(); },
        wait_detail::window_name(window) + " to be exposed");
}

// The active window, with the keyboard focus: asked for again while the window manager has not
// given it.
inline ::testing::AssertionResult activate_window(QWidget* window) {
    return wait_until_retrying(
        [window] { window->activateWindow(); },
        [window] { return window->windowHandle() && window->windowHandle()->isActive(); },
        wait_detail::window_name(window) + " to be active");
}
