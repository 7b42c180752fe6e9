// A private X server (Xvfb) with a window manager (openbox, or fluxbox), for the tests whose
// behaviour needs a real window system: exposes, frames, screens, keys that the window system
// delivers.
#pragma once

#include <string>

struct XServerOptions {
    int width = 1024;
    int height = 768;
    std::string window_manager = "openbox";  // or "fluxbox", with its default settings
};

// Starts both and points DISPLAY and QT_QPA_PLATFORM at them; they stop when the process exits.
// Returns an empty string, or why they could not be started.
std::string start_x_server(const XServerOptions& options);
