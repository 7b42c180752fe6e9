// A private Wayland compositor: weston on its headless back end, with its desktop shell and the
// shell's panel along the top, for the tests of the window on Wayland.
#pragma once

#include <QImage>
#include <QRgb>
#include <string>

struct WestonOptions {
    int width = 1024;
    int height = 768;
};

// The shell's colours, plain so that a screenshot tells them from a window.
inline constexpr QRgb kWestonPanel = 0x203040;
inline constexpr QRgb kWestonBackground = 0x607080;

// Starts weston and points XDG_RUNTIME_DIR, WAYLAND_DISPLAY and QT_QPA_PLATFORM at it, once its
// panel shows; it stops when the process exits. Returns an empty string, or why it could not be
// started.
std::string start_weston(const WestonOptions& options);

// The whole screen as weston shows it, or a null image and the reason in `why`.
QImage weston_screenshot(std::string& why);
