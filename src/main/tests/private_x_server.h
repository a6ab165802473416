#pragma once
// A private X server for the tests that lose the display on purpose: the
// server says when it is ready by writing its display number to a pipe
// (-displayfd), and another client of it can destroy the program's window,
// as xkill would, or ask it to close, as a window manager would.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace shell_testing {

class PrivateXServer {
public:
    // Other tests' servers come and go meanwhile, most of them on the lowest
    // free numbers, where a server that is still going away can answer in
    // place of the new one. So the number is one of this process's own
    // range, and one that no server answers at is given up for the next.
    PrivateXServer() {
        const int first = 300 + static_cast<int>(getpid() % 600) * 8;
        for (int attempt = 0; attempt < 8 && name_.empty(); ++attempt) {
            start(first + attempt);
            Display* probe = name_.empty() ? nullptr : XOpenDisplay(name_.c_str());
            if (probe != nullptr) {
                XCloseDisplay(probe);
            } else {
                stop();
                name_.clear();
            }
        }
    }
    ~PrivateXServer() { stop(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N" once the server is up, else "".
    const std::string& name() const { return name_; }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

    // The top-level windows named `title`, each destroyed when `destroy`
    // is set; their count.
    int windows_titled(const std::string& title, bool destroy = false) const {
        return for_each_titled(title, [destroy](Display* other, Window window) {
            if (destroy) {
                XDestroyWindow(other, window);
            }
        });
    }

    // Asks each top-level window named `title` to close, as a window manager
    // does when the player clicks its close button (WM_DELETE_WINDOW); their
    // count.
    int ask_windows_titled_to_close(const std::string& title) const {
        return for_each_titled(title, [](Display* other, Window window) {
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = window;
            close.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
            close.xclient.data.l[1] = CurrentTime;
            XSendEvent(other, window, False, NoEventMask, &close);
        });
    }

private:
    template <typename Action>
    int for_each_titled(const std::string& title, Action action) const {
        Display* other = XOpenDisplay(name_.c_str());
        if (other == nullptr) {
            return 0;
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(other, DefaultRootWindow(other), &root, &parent, &children, &count);
        int found = 0;
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            if (XFetchName(other, children[i], &name) != 0 && name != nullptr) {
                if (title == name) {
                    action(other, children[i]);
                    ++found;
                }
                XFree(name);
            }
        }
        XFree(children);
        XSync(other, False);
        XCloseDisplay(other);
        return found;
    }

    void start(int number_wanted) {
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        const std::string fd = std::to_string(ends[1]);
        const std::string display = ":" + std::to_string(number_wanted);
        // Without -noreset the server starts over whenever its last client
        // leaves (the probe above, a test's SDL between two tests), and a
        // client that connects meanwhile is refused.
        const char* argv[] = {"Xvfb",     display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                              "-nolisten", "tcp",           "-noreset",   nullptr};
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            pid_ = 0;
        }
        close(ends[1]);
        std::string number;
        char c = 0;
        while (read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }

    pid_t pid_ = 0;
    std::string name_;
};

}  // namespace shell_testing
