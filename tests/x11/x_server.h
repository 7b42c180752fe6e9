// A private X server (Xvfb) with a window manager (openbox, or fluxbox), for the tests whose
// behaviour needs a real window system: exposes, frames, screens, keys that the window system
// delivers.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct XServerOptions {
    int width = 1024;
    int height = 768;
    std::string window_manager = "openbox";  // or "fluxbox", with its default settings
};

// Starts both and points DISPLAY and QT_QPA_PLATFORM at them; they stop when the process exits.
// Returns an empty string, or why they could not be started.
std::string start_x_server(const XServerOptions& options);

// Runs `argv` beside the tests (a server, a window manager): the child is sent `stop_signal` when
// this process exits (none for 0), and SIGTERM once it has ended, even by a crash. -1 when it
// could not be forked.
pid_t start_child(const std::vector<std::string>& argv, int stop_signal, int keep_fd = -1);
bool child_exited(pid_t pid);
// A new folder /tmp/galton-NAME-XXXXXX, removed when this process exits; empty when none could
// be made.
std::string temporary_folder(const std::string& name);
