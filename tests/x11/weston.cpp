#include "weston.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "x_server.h"

namespace {

constexpr char kSocket[] = "wayland-galton";

std::string g_folder;  // weston's runtime folder: its socket, settings, log and screenshots

std::string hex(QRgb colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0xff%06x", colour & 0xFFFFFF);
    return text;
}

// No animation, no lock, no clock: what a screenshot shows depends on nothing but the windows.
std::string settings() {
    return "[core]\nidle-time=0\n"
           "[shell]\nbackground-image=\nbackground-color=" +
           hex(kWestonBackground) + "\npanel-color=" + hex(kWestonPanel) +
           "\npanel-position=top\nclock-format=none\nlocking=false\nanimation=none\n"
           "startup-animation=none\nclose-animation=none\nfocus-animation=none\n";
}

std::string log_tail() {
    std::ifstream log(g_folder + "/weston.log");
    const std::string text{std::istreambuf_iterator<char>(log), {}};
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

}  // namespace

QImage weston_screenshot(std::string& why) {
    namespace fs = std::filesystem;
    const fs::path shots = fs::path(g_folder) / "shots";
    std::error_code error;
    fs::remove_all(shots, error);
    if (!fs::create_directory(shots, error)) {
        why = "cannot make " + shots.string() + ": " + error.message();
        return {};
    }
    // It writes its PNG into the current folder.
    const std::string command =
        "cd '" + shots.string() + "' && weston-screenshooter >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        why = "weston-screenshooter failed";
        return {};
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(shots, error)) {
        QImage shot(QString::fromStdString(entry.path().string()));
        if (shot.isNull()) continue;
        return shot.convertToFormat(QImage::Format_RGB32);
    }
    why = "weston-screenshooter wrote no image";
    return {};
}

std::string start_weston(const WestonOptions& options) {
    g_folder = temporary_folder("weston");
    if (g_folder.empty()) return "no runtime folder for weston";
    const std::string config = g_folder + "/weston.ini";
    {
        std::ofstream file(config);
        file << settings();
        if (!file.flush()) return "cannot write " + config;
    }
    setenv("XDG_RUNTIME_DIR", g_folder.c_str(), 1);
    setenv("WAYLAND_DISPLAY", kSocket, 1);
    // --debug lets weston-screenshooter take the screen. Stopped only once this process has ended:
    // Qt's Wayland connection ends the process, with status 1, when the compositor leaves first.
    const pid_t weston = start_child(
        {"weston", "--backend=headless-backend.so", "--use-pixman",
         "--width=" + std::to_string(options.width), "--height=" + std::to_string(options.height),
         std::string("--socket=") + kSocket, "--config=" + config,
         "--log=" + g_folder + "/weston.log", "--debug"},
        0);
    if (weston < 0) return "cannot fork for weston";
    setenv("QT_QPA_PLATFORM", "wayland", 1);

    // As long as a loaded machine may need, as the tests' own waits.
    const auto start = std::chrono::steady_clock::now();
    std::string why = "weston did not start";
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        if (child_exited(weston)) break;
        if (std::filesystem::exists(g_folder + "/" + kSocket)) {
            const QImage shot = weston_screenshot(why);
            if (!shot.isNull() && (shot.pixel(shot.width() / 2, 0) & 0xFFFFFF) == kWestonPanel)
                return {};
            if (!shot.isNull()) why = "its panel did not show";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return why + " (are weston and qt6-wayland installed? scripts/ensure-deps installs them); " +
           "its log ends:\n" + log_tail();
}
