#include "x_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

struct Child {
    pid_t pid;
    int stop_signal;
};
std::vector<Child> g_children;
std::vector<std::string> g_folders;

void stop_children() {
    for (auto it = g_children.rbegin(); it != g_children.rend(); ++it) {
        if (it->stop_signal == 0) continue;
        kill(it->pid, it->stop_signal);
        waitpid(it->pid, nullptr, 0);
    }
    g_children.clear();
    for (const std::string& folder : g_folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    g_folders.clear();
}

void stop_children_at_exit() {
    static const bool registered = (std::atexit(stop_children), true);
    (void)registered;
}

// Set on the root window by openbox's start-up command, which it runs once it manages windows:
// a window mapped before that, while openbox still starts, may never be managed nor shown.
constexpr char kReadyProperty[] = "_GALTON_WM_READY";

// fluxbox runs no start-up command of its own: it names itself on the root window once it has
// taken the screen, after which a window mapped is managed.
bool window_manager_ready(const std::string& display, const std::string& window_manager) {
    const std::string check =
        window_manager == "fluxbox"
            ? "_NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'"
            : std::string(kReadyProperty) + " 2>/dev/null | grep -q '\"yes\"'";
    const std::string command = "DISPLAY=" + display + " xprop -root " + check;
    return std::system(command.c_str()) == 0;
}

// The window manager's command line, empty when it cannot be run. fluxbox gets a home folder of
// its own, where it writes its default settings instead of reading the user's, and its messages go
// to a file there.
std::vector<std::string> window_manager_command(const std::string& window_manager) {
    if (window_manager == "openbox") {
        const std::string ready =
            std::string("xprop -root -f ") + kReadyProperty + " 8s -set " + kReadyProperty + " yes";
        return {"openbox", "--sm-disable", "--startup", ready};
    }
    if (window_manager != "fluxbox") return {};
    const std::string home = temporary_folder("fluxbox");
    if (home.empty()) return {};
    return {"env", "HOME=" + home, "sh", "-c", "exec fluxbox >\"$HOME/fluxbox.log\" 2>&1"};
}

std::string seconds_since(std::chrono::steady_clock::time_point start) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return text;
}

}  // namespace

pid_t start_child(const std::vector<std::string>& argv, int stop_signal, int keep_fd) {
    stop_children_at_exit();
    const pid_t pid = fork();
    if (pid > 0) g_children.push_back({pid, stop_signal});
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd) close(fd);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "cannot run %s\n", args[0]);
    _exit(127);
}

bool child_exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

std::string temporary_folder(const std::string& name) {
    std::string path = "/tmp/galton-" + name + "-XXXXXX";
    if (!mkdtemp(path.data())) return {};
    stop_children_at_exit();
    g_folders.push_back(path);
    return path;
}

std::string start_x_server(const XServerOptions& options) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "no pipe for Xvfb's display number";
    const std::string screen =
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
    const pid_t xvfb = start_child({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen",
                                    "0", screen, "-nolisten", "tcp", "-noreset"},
                                   SIGTERM, pipe_fds[1]);
    close(pipe_fds[1]);
    if (xvfb < 0) return "cannot fork for Xvfb";

    std::string number;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (number.empty() || child_exited(xvfb))
        return "Xvfb did not start (is the package xvfb installed? scripts/ensure-deps installs it)";
    const std::string display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    const std::string& name = options.window_manager;
    const std::vector<std::string> command = window_manager_command(name);
    if (command.empty()) return "cannot run the window manager " + name;
    // Killed: fluxbox's SIGTERM handler talks to the X server, and can deadlock in Xlib when the
    // signal comes while it waits for a reply.
    const pid_t wm = start_child(command, SIGKILL);
    if (wm < 0) return "cannot fork for " + name;
    // As long as a loaded machine may need, as the tests' own waits.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        if (window_manager_ready(display, name)) return {};
        if (child_exited(wm)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return name + " did not start on " + display + " within " + seconds_since(start) + " (are " +
           name + " and x11-utils installed? scripts/ensure-deps installs them)";
}
