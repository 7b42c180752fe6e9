// galton-sim's failures as a user meets them: a full device, a reader that goes away, a figure
// that cannot be written, a terminal. Each with the status, the line on stderr and the output.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "own_folder.h"

namespace {

using galton_sim_tests::own_folder;
using galton_sim_tests::read_file;

enum class Stdout {
    pipe,           // read to the end
    full,           // /dev/full
    reader_quits,   // a pipe whose reader closes it after the first line
    terminal,       // a pseudo-terminal, stderr too
    terminal_only,  // a pseudo-terminal, stderr to a file
};

struct Launch {
    std::vector<std::string> args;
    Stdout out = Stdout::pipe;
    bool ignore_sigpipe = false;
    long file_size_limit = -1;  // bytes a file may grow to, SIGXFSZ ignored
    std::string program = GALTON_SIM;
    bool as_nobody = false;  // run by the user nobody: for root, whom no folder refuses
    // On a terminal: its output held back from the start, as by Ctrl-S, until galton-sim is
    // seen waiting to write to it, then for this long more. What galton-sim does after that
    // write comes at least this long after it started, whatever the machine's speed.
    std::chrono::milliseconds held{0};
    std::vector<std::pair<std::string, std::string>> environment{};  // set for galton-sim
};

struct Result {
    int status = -1;  // exit status; -1 for a signal, -2 when it had to be stopped
    int signal = 0;   // the signal that ended it
    std::string out, err;
    std::chrono::duration<double> took{};  // from before it started to after it ended
};

bool on_terminal(Stdout out) { return out == Stdout::terminal || out == Stdout::terminal_only; }

// Whether `child` has ended, leaving it to be waited for.
bool has_ended(pid_t child) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
}

// Waits until `child`'s main thread is in a write to its stdout or stderr, as the kernel says
// in /proc; false, with the reason, when it ends first or cannot be watched.
bool wait_until_writing(pid_t child, std::chrono::steady_clock::time_point deadline) {
    const std::string path = "/proc/" + std::to_string(child) + "/syscall";
    while (std::chrono::steady_clock::now() < deadline && !has_ended(child)) {
        std::ifstream in(path);
        std::string call;
        if (!(in >> call)) {
            ADD_FAILURE() << "cannot read " << path << ": " << std::strerror(errno);
            return false;
        }
        std::string fd;
        if (call == std::to_string(SYS_write) && in >> fd && (fd == "0x1" || fd == "0x2")) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "galton-sim never waited to write to the terminal";
    return false;
}

constexpr auto limit = std::chrono::seconds(120);

// Runs galton-sim as described, stopping it when it runs past `limit`.
Result launch(const Launch& l) {
    const auto start = std::chrono::steady_clock::now();
    const std::string err_path = own_folder() + "stderr";
    int pipe_fds[2] = {-1, -1};
    int master = -1, slave = -1;
    if (on_terminal(l.out)) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            return {};
        }
        if (l.held.count() > 0 && tcflow(slave, TCOOFF) != 0) {
            ADD_FAILURE() << "cannot hold the terminal's output: " << std::strerror(errno);
            return {};
        }
    } else if (l.out != Stdout::full && pipe(pipe_fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    std::vector<std::string> words = {l.program};
    words.insert(words.end(), l.args.begin(), l.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        if (on_terminal(l.out)) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, STDOUT_FILENO);
        } else if (l.out == Stdout::full) {
            dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
        } else {
            dup2(pipe_fds[1], STDOUT_FILENO);
        }
        if (l.out == Stdout::terminal) {
            dup2(slave, STDERR_FILENO);
        } else {
            dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        }
        for (const auto& [name, value] : l.environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        for (int fd = 3; fd < 256; ++fd) close(fd);
        signal(SIGPIPE, l.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        if (l.file_size_limit >= 0) {
            const rlimit size{static_cast<rlim_t>(l.file_size_limit),
                              static_cast<rlim_t>(l.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &size);
            signal(SIGXFSZ, SIG_IGN);
        }
        if (l.as_nobody) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                setuid(nobody->pw_uid) != 0) {
                std::fprintf(stderr, "cannot become the user nobody: %s\n", std::strerror(errno));
                _exit(126);
            }
        }
        execv(argv[0], argv.data());
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    Result r;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const int read_fd = on_terminal(l.out) ? master : pipe_fds[0];
    if (l.held.count() > 0 && on_terminal(l.out) && wait_until_writing(child, deadline)) {
        std::this_thread::sleep_for(l.held);
    }
    if (on_terminal(l.out)) {
        if (l.held.count() > 0) tcflow(slave, TCOON);
        close(slave);
    }
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    if (read_fd >= 0) {
        fcntl(read_fd, F_SETFL, O_NONBLOCK);
        char buffer[65536];
        for (bool open_end = true; open_end && std::chrono::steady_clock::now() < deadline;) {
            const ssize_t n = read(read_fd, buffer, sizeof buffer);
            if (n > 0) {
                r.out.append(buffer, static_cast<std::size_t>(n));
                if (l.out == Stdout::reader_quits && r.out.find('\n') != std::string::npos) {
                    break;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                open_end = false;  // the end, or EIO once the terminal's last user is gone
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        close(read_fd);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            r.status = -2;
            ADD_FAILURE() << "galton-sim was still running after " << limit.count() << " s";
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.took = std::chrono::steady_clock::now() - start;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (l.out == Stdout::terminal) {
        r.err = r.out;
    } else {
        r.err = read_file(err_path);
    }
    return r;
}

// Whether galton-sim is still at work once it has used `cpu` of processor time, when it is
// stopped; if it ends sooner, false, with how it ended in `ended`.
bool still_working(const std::vector<std::string>& args, std::chrono::milliseconds cpu,
                   Result& ended) {
    const std::string err_path = own_folder() + "stderr";
    std::vector<std::string> words = {GALTON_SIM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const int error = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        ADD_FAILURE() << "cannot run " << argv[0] << ": " << std::strerror(error);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    while (!has_ended(child)) {
        // User and system time are the 14th and 15th fields, the 2nd being the name in brackets.
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string skipped;
        for (int field = 3; field < 14; ++field) fields >> skipped;
        double user = 0, system = 0;
        fields >> user >> system;
        const bool used = (user + system) / ticks >= std::chrono::duration<double>(cpu).count();
        if (used || std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            if (!used) ADD_FAILURE() << "galton-sim computed nothing in " << limit.count() << " s";
            return used;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ended.err = read_file(err_path);
    return false;
}

// The screen a terminal shows for `bytes`: carriage return, erase to the end of the line and
// newline as a terminal does them (a terminal writes "\n" as "\r\n").
std::string screen(const std::string& bytes) {
    std::vector<std::string> lines{""};
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string& line = lines.back();
        if (bytes.compare(i, 3, "\033[K") == 0) {
            line.resize(std::min(line.size(), column));
            i += 2;
        } else if (bytes[i] == '\r') {
            column = 0;
        } else if (bytes[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            if (column < line.size()) {
                line[column] = bytes[i];
            } else {
                line += bytes[i];
            }
            ++column;
        }
    }
    std::string all;
    for (std::size_t i = 0; i < lines.size(); ++i)
        all += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    return all;
}

const std::string full_line =
    "galton-sim : écriture impossible sur la sortie standard : plus de place disponible\n";

// Many runs whose output fails at once: without stopping there, they would take hours.
const std::vector<std::string> endless = {"--height", "9",      "--drops",
                                          "1000",     "--runs", "2147483647"};

TEST(GaltonSimFaults, StatusLineAndOutput) {
    struct Case {
        const char* name;
        Launch launch;
        int status;
        std::string err;
        std::string out;  // what the reader got, up to where it stopped reading
    };
    const std::string first_run = "série 1\n";
    const std::vector<Case> cases = {
        {"a full device", {endless, Stdout::full}, 1, full_line, ""},
        {"--help on a full device", {{"--help"}, Stdout::full}, 1, full_line, ""},
        {"--version on a full device", {{"--version"}, Stdout::full}, 1, full_line, ""},
        {"a reader that goes away, SIGPIPE ignored: quietly",
         {endless, Stdout::reader_quits, true},
         1,
         "",
         first_run},
        {"a reader that goes away: the signal, as any program",
         {endless, Stdout::reader_quits},
         -1,
         "",
         first_run},
    };
    for (const Case& c : cases) {
        const Result r = launch(c.launch);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.name;
    }
}

// A figure that cannot be written leaves nothing behind, not even a part of itself, and an older
// file of the same name as it was; the text, written first, is all there.
TEST(GaltonSimFaults, FigureThatCannotBeWritten) {
    const std::vector<std::string> run = {"--height", "9", "--drops", "1000", "--stats"};
    const Result text = launch({run});
    ASSERT_EQ(text.status, 0);
    const std::filesystem::path folder = own_folder() + "figure";
    for (const char* name : {"planche.png", "planche.svg"}) {
        for (const bool older : {false, true}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
            const std::string file = (folder / name).string();
            if (older) std::ofstream(file) << "older";
            auto args = run;
            args.insert(args.end(), {"--figure", file});
            // Room for a few kilobytes: every figure is larger.
            const Result r = launch({args, Stdout::pipe, false, 4096});
            const std::string what = std::string(name) + (older ? " over an older file" : "");
            EXPECT_EQ(r.status, 1) << what;
            EXPECT_EQ(r.err, "galton-sim : --figure : écriture impossible de '" + file +
                                 "' : fichier trop grand\n")
                << what;
            EXPECT_EQ(r.out, text.out) << what;
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                left.push_back(entry.path().filename().string());
            }
            EXPECT_EQ(left, older ? std::vector<std::string>{name} : std::vector<std::string>{})
                << what;
            if (older) {
                EXPECT_EQ(read_file(file), "older") << what;
            }
        }
    }
    std::filesystem::remove_all(folder);
}

// A folder that takes no file is refused before the first run, with status 2. Root writes into
// any folder: as root (CI is), galton-sim runs as the user nobody, from a copy in this test's
// folder, since the build tree may lie where nobody cannot go.
TEST(GaltonSimFaults, FigureFolderThatTakesNoFile) {
    Launch l;
    if (geteuid() == 0) {
        l.as_nobody = true;
        l.program = own_folder() + "galton-sim";
        std::filesystem::copy_file(GALTON_SIM, l.program,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(chmod(l.program.c_str(), 0755), 0);
        ASSERT_EQ(chmod(own_folder().c_str(), 0755), 0);
    }
    const std::filesystem::path folder = own_folder() + "locked";
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0555);
    l.args = endless;
    l.args.insert(l.args.end(), {"--figure", (folder / "planche.png").string()});
    const Result r = launch(l);
    chmod(folder.c_str(), 0700);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "galton-sim : --figure : impossible d'écrire dans le dossier '" +
                         folder.string() + "' : permission refusée (voir --help)\n");
    EXPECT_EQ(r.out, "");
}

// A signal that ends galton-sim while it tries the figure's folder, between the making and the
// removing of its file there, leaves the folder as it was: the signal is acted upon once the
// file is gone. Raised for certain at that moment, by a library preloaded into galton-sim.
TEST(GaltonSimFaults, SignalWhileTryingTheFigureFolder) {
    const std::filesystem::path folder = own_folder() + "signalled";
    const char* asan = std::getenv("ASAN_OPTIONS");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        Launch l;
        l.args = {"--height", "9",        "--drops",
                  "1000",     "--figure", (folder / "planche.png").string()};
        // The sanitizers' runtime would refuse a library loaded before it.
        l.environment = {
            {"LD_PRELOAD", RAISE_ON_UNLINK},
            {"RAISE_ON_UNLINK", std::to_string(signal)},
            {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
        const Result r = launch(l);
        EXPECT_EQ(r.signal, signal)
            << strsignal(signal) << ", status " << r.status << ": " << r.err;
        EXPECT_EQ(r.out, "") << strsignal(signal);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, std::vector<std::string>{}) << strsignal(signal);
    }
    std::filesystem::remove_all(folder);
}

// The simulated p from the most samples a command line can ask for is worked out: galton-sim
// used to count their blocks past the largest int and abort at once. Stopped once well at work,
// since it would take minutes.
TEST(GaltonSimFaults, MostSimulations) {
    using namespace std::chrono_literals;
    Result ended;
    EXPECT_TRUE(still_working({"--height", "9", "--drops", "10", "--stats", "--simulations",
                               "2147483647", "--threads", "1"},
                              300ms, ended))
        << "status " << ended.status << ", signal " << ended.signal << ": " << ended.err;
}

// The terminal as a user's screen shows it: its "\r\n" for each "\n".
std::string as_on_terminal(const std::string& text) {
    std::string shown;
    for (const char c : text) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown;
}

// Two short runs, the first one's output held back by the terminal: the second begins as long
// after galton-sim started as the test holds it.
const std::vector<std::string> two_runs = {"--height", "9", "--drops", "1000000", "--runs", "2"};

// On a terminal, the progress line shows once the runs have taken a second, reaches 100 % at
// the end of each run it shows in, and is gone before each line of the output: the screen shows
// the output and nothing else. Held a second, the second run is past it, however short.
TEST(GaltonSimFaults, ProgressOnATerminal) {
    using namespace std::chrono_literals;
    const Result elsewhere = launch({.args = two_runs, .out = Stdout::terminal_only, .held = 1s});
    ASSERT_EQ(elsewhere.status, 0);
    EXPECT_EQ(elsewhere.err, "") << "no progress when stderr is not a terminal";

    for (const char* format : {"text", "json"}) {
        auto args = two_runs;
        args.insert(args.end(), {"--format", format});
        const Result on_terminal = launch({.args = args, .out = Stdout::terminal, .held = 1s});
        ASSERT_EQ(on_terminal.status, 0) << format;
        const std::string& transcript = on_terminal.out;
        EXPECT_NE(transcript.find("galton-sim : série 2, "), std::string::npos)
            << format << ": no progress in " << transcript;
        for (const char* run : {"série 1, ", "série 2, "}) {
            if (transcript.find(std::string("galton-sim : ") + run) == std::string::npos) continue;
            EXPECT_NE(transcript.find(std::string("galton-sim : ") + run + "100 % des lâchés"),
                      std::string::npos)
                << format << ", " << run << "never at 100 %:\n"
                << transcript;
        }
        const Result expected = launch({args});
        EXPECT_EQ(screen(transcript), expected.out) << format << ":\n" << transcript;
    }
}

// A run that ends within a second shows no progress at all: not even a line cleared at once,
// which the screen would not keep but a terminal shows for a moment. So the raw bytes. Held
// half a second, the second run begins well into that second; the launch is judged once it has
// ended within the second, which a loaded machine may take a few tries to give.
TEST(GaltonSimFaults, NoProgressOnAShortRunOnATerminal) {
    using namespace std::chrono_literals;
    const Result piped = launch({two_runs});
    ASSERT_EQ(piped.status, 0);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (int attempt = 1; std::chrono::steady_clock::now() < deadline; ++attempt) {
        const Result on_terminal =
            launch({.args = two_runs, .out = Stdout::terminal, .held = 500ms});
        ASSERT_EQ(on_terminal.status, 0);
        if (on_terminal.took < 1s) {
            EXPECT_EQ(on_terminal.out, as_on_terminal(piped.out))
                << "attempt " << attempt << ", " << on_terminal.took.count() << " s";
            return;
        }
    }
    FAIL() << "no launch ended within a second in " << limit.count() << " s";
}

}  // namespace
