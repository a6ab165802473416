#include "aesk_testing/private_desktop.h"

#include "aesk_testing/own_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "hostos/environment.h"
#include "hostos/spawn.h"

namespace aesk_testing {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr hostos::VariableName desktop_variable = "AESK_PRIVATE_DESKTOP";

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

struct SpawnFiles {
    // Where standard output and error go: a log file, or (when `pipe_end`
    // is not -1) a pipe.
    std::string log;
    int pipe_end = -1;
    // A descriptor the program gets as `extra_target` (-1: none).
    int extra = -1;
    int extra_target = -1;
};

// Starts `argv` (looked up on PATH) in a process group of its own, so that
// it can be ended with all it started, and tied to this process: the kernel
// kills it should the test die first, so no server outlives a crashed test
// and keeps CTest waiting on its output. -1 when it could not be started.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment, const SpawnFiles& files) {
    std::vector<char*> arguments = pointers(argv);
    std::vector<char*> variables = pointers(environment);
    const pid_t parent = getpid();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // Only async-signal-safe calls from here on: the test may have threads.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(127);
    }
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    const int output = files.pipe_end >= 0 ? files.pipe_end
                                           : open(files.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    if (files.extra >= 0) {
        dup2(files.extra, files.extra_target);
        // dup2 onto itself keeps close-on-exec.
        fcntl(files.extra_target, F_SETFD, 0);
    }
    execvpe(arguments[0], arguments.data(), variables.data());
    _exit(127);
}

// Reaps `pid` once it has ended, within `limit`; true when it did.
bool reaped_within(pid_t pid, milliseconds limit, int* status = nullptr) {
    int ignored = 0;
    int* where = status != nullptr ? status : &ignored;
    return wait_until([&] { return waitpid(pid, where, WNOHANG) == pid; }, limit);
}

// Asks the process group `pid` to end, then kills it when it has not after
// `grace`; always reaps `pid`.
void end_process(pid_t pid, milliseconds grace) {
    if (pid <= 0) {
        return;
    }
    kill(-pid, SIGTERM);
    if (!reaped_within(pid, grace)) {
        kill(-pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // Whatever it started and left behind.
    kill(-pid, SIGKILL);
}

struct Captured {
    bool ended = false;  // within the limit
    int status = 0;
    std::string output;
};

// Reads what the process `pid` writes to `read_end` until it has ended or
// `give_up` has passed; then `before_kill` runs (while a process that did not
// end still runs) and the process group is killed.
Captured read_until_end(pid_t pid, int read_end, Clock::time_point give_up,
                        const std::function<void(Captured&)>& before_kill = nullptr) {
    Captured result;
    char buffer[4096];
    bool open_pipe = true;
    for (;;) {
        if (waitpid(pid, &result.status, WNOHANG) == pid) {
            result.ended = true;
            break;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(give_up - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        if (!open_pipe) {
            // Only the end is awaited now.
            result.ended = reaped_within(pid, milliseconds(left), &result.status);
            break;
        }
        pollfd ready{read_end, POLLIN, 0};
        // Bounded so that a program whose own children keep the pipe open
        // is still seen to end.
        if (poll(&ready, 1, static_cast<int>(std::min<long long>(left, 100))) > 0) {
            const ssize_t got = read(read_end, buffer, sizeof buffer);
            if (got > 0) {
                result.output.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                open_pipe = false;
            }
        }
    }
    // The rest of what it wrote, without waiting for an end of file that
    // something it started may hold off.
    fcntl(read_end, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = read(read_end, buffer, sizeof buffer)) > 0;) {
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    if (before_kill) {
        before_kill(result);
    }
    if (!result.ended) {
        kill(-pid, SIGKILL);
        while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
        }
    }
    kill(-pid, SIGKILL);
    return result;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The window id in xprop's line "NAME(WINDOW): window id # 0x400006", or "".
std::string window_id_in(const std::string& xprop_line) {
    const std::size_t mark = xprop_line.find("window id # ");
    if (mark == std::string::npos) {
        return "";
    }
    std::istringstream rest(xprop_line.substr(mark + 12));
    std::string id;
    rest >> id;
    return id;
}

}  // namespace

std::optional<std::string> program_output(const std::vector<std::string>& argv, milliseconds limit,
                                          const std::vector<std::string>& changes) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t pid = spawn(argv, hostos::environment_with(changes), {.log = "", .pipe_end = ends[1]});
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return std::nullopt;
    }
    const Captured captured = read_until_end(pid, ends[0], Clock::now() + limit);
    close(ends[0]);
    if (!captured.ended || !WIFEXITED(captured.status) || WEXITSTATUS(captured.status) != 0) {
        return std::nullopt;
    }
    return captured.output;
}

struct PrivateDesktop::Files {
    TempFolder folder{"desktop"};
    std::string server_log = (folder / "xvfb.log").string();
    std::string window_manager_log = (folder / "wm.log").string();
};

PrivateDesktop::PrivateDesktop(milliseconds limit) : files_(std::make_unique<Files>()) {
    const Clock::time_point give_up = Clock::now() + limit;
    const auto left = [&] {
        return std::max(milliseconds(1), std::chrono::duration_cast<milliseconds>(give_up - Clock::now()));
    };
    const auto fail = [&](const std::string& why) {
        problem_ = why + "\n--- Xvfb:\n" + file_text(files_->server_log) + "--- " + desktop_window_manager + ":\n" +
                   file_text(files_->window_manager_log);
        display_.clear();
    };

    // The server writes its display number to the descriptor once it takes
    // connections; it picks a number nobody uses.
    int number_pipe[2];
    if (pipe2(number_pipe, O_CLOEXEC) != 0) {
        fail("pipe failed");
        return;
    }
    constexpr int number_target = 9;
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(number_target), "-screen", "0", "1280x720x24", "-nolisten",
                     "tcp", "-noreset"},
                    hostos::environment_with({}),
                    {.log = files_->server_log, .extra = number_pipe[1], .extra_target = number_target});
    close(number_pipe[1]);
    std::string number;
    for (;;) {
        pollfd ready{number_pipe[0], POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left().count())) <= 0) {
            break;
        }
        char c = 0;
        const ssize_t got = read(number_pipe[0], &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || c == '\n') {
            break;
        }
        number += c;
    }
    close(number_pipe[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        fail("Xvfb did not report a display");
        return;
    }
    display_ = ":" + number;

    // Its settings and caches in the test's folder, not the user's.
    window_manager_ = spawn({desktop_window_manager, "--sm-disable"},
                            hostos::environment_with({"DISPLAY=" + display_,
                                              "XDG_CONFIG_HOME=" + (files_->folder / "config").string(),
                                              "XDG_CACHE_HOME=" + (files_->folder / "cache").string(),
                                              "XDG_DATA_HOME=" + (files_->folder / "data").string()}),
                            {.log = files_->window_manager_log});
    bool ended_early = false;
    const bool announced = wait_until(
        [&] {
            if (waitpid(window_manager_, nullptr, WNOHANG) == window_manager_) {
                window_manager_ = -1;
                ended_early = true;
                return true;
            }
            const auto root = program_output({"xprop", "-display", display_, "-root", "_NET_SUPPORTING_WM_CHECK"},
                                             left());
            const std::string id = root ? window_id_in(*root) : "";
            if (id.empty()) {
                return false;
            }
            const auto check = program_output({"xprop", "-display", display_, "-id", id, "_NET_SUPPORTING_WM_CHECK"},
                                              left());
            return check && window_id_in(*check) == id;
        },
        left());
    if (ended_early || !announced) {
        fail(std::string(desktop_window_manager) + (ended_early ? " ended at its start" : " did not announce itself") +
             " on " + display_);
        return;
    }
    // The manager announces itself before the rest of its start, and a
    // window mapped meanwhile was now and then never managed: never shown,
    // and SDL waits for good for the notice that it was mapped. Once the
    // manager answers a request (switch to the second desktop and back) its
    // start is over. A request that comes too early may be lost, so it is made
    // again until answered.
    const auto on_desktop = [&](const char* number) {
        const std::string wanted = std::string("_NET_CURRENT_DESKTOP(CARDINAL) = ") + number + "\n";
        return wait_until(
            [&] {
                program_output({"xdotool", "set_desktop", number}, left(), {"DISPLAY=" + display_});
                return wait_until(
                    [&] {
                        return program_output({"xprop", "-display", display_, "-root", "_NET_CURRENT_DESKTOP"},
                                              left()) == wanted;
                    },
                    std::min(left(), milliseconds(500)));
            },
            left());
    };
    if (!on_desktop("1") || !on_desktop("0")) {
        fail(std::string(desktop_window_manager) + " on " + display_ + " did not answer a request");
    }
}

PrivateDesktop::~PrivateDesktop() {
    end_process(window_manager_, std::chrono::seconds(5));
    end_process(server_, std::chrono::seconds(5));
}

std::string PrivateDesktop::window_tree() const {
    if (display_.empty()) {
        return "";
    }
    return program_output({"xwininfo", "-display", display_, "-root", "-tree"}, std::chrono::seconds(5))
        .value_or("(xwininfo gave nothing)\n");
}

bool on_private_desktop() {
    const std::optional<std::string> value = hostos::environment_value(desktop_variable);
    return value && !value->empty();
}

AloneRun run_test_alone(const std::string& full_name, const std::vector<std::string>& changes, milliseconds limit,
                        const std::function<std::string()>& when_stuck) {
    AloneRun run;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        run.report = "pipe failed";
        return run;
    }
    const pid_t pid =
        spawn({"/proc/self/exe", "--gtest_filter=" + full_name}, hostos::environment_with(changes),
              {.log = "", .pipe_end = ends[1]});
    close(ends[1]);
    const Clock::time_point give_up = Clock::now() + limit;
    std::string stuck_with;
    const Captured captured = read_until_end(pid, ends[0], give_up, [&](const Captured& so_far) {
        if (!so_far.ended && when_stuck) {
            stuck_with = when_stuck();
        }
    });
    close(ends[0]);
    const std::string heading = "the run of " + full_name + " alone ";
    if (!captured.ended) {
        run.report = heading + "did not end within " + std::to_string(limit.count() / 1000) +
                     " s and was killed; its output:\n" + captured.output + stuck_with;
        return run;
    }
    const bool exited_zero = WIFEXITED(captured.status) && WEXITSTATUS(captured.status) == 0;
    if (exited_zero && captured.output.find("[  SKIPPED ] " + full_name) != std::string::npos) {
        run.skipped = true;
        run.report = heading + "skipped:\n" + captured.output;
    } else if (exited_zero && captured.output.find("[       OK ] " + full_name) != std::string::npos) {
        run.passed = true;
    } else {
        run.report = heading + (WIFSIGNALED(captured.status)
                                    ? "ended by signal " + std::to_string(WTERMSIG(captured.status))
                                    : "failed") +
                     "; its output:\n" + captured.output;
    }
    return run;
}

DesktopRun run_test_on_private_desktop(const std::string& full_name, milliseconds limit) {
    // Test runs on one machine share the display numbers, and now and then
    // the window manager could not connect to a server that had just taken
    // its number: one more start before the test fails for it.
    auto started = std::make_unique<PrivateDesktop>();
    if (started->display().empty()) {
        const std::string first = started->problem();
        started.reset();
        started = std::make_unique<PrivateDesktop>();
        if (started->display().empty()) {
            DesktopRun run;
            run.report = "no private desktop: " + first + "\n--- and once more: " + started->problem();
            return run;
        }
    }
    const PrivateDesktop& desktop = *started;
    return run_test_alone(full_name,
                          {std::string(desktop_variable.variable().name) + "=" + desktop.display(),
                           "DISPLAY=" + desktop.display()},
                          limit, [&] { return "--- its windows then:\n" + desktop.window_tree(); });
}

}  // namespace aesk_testing
