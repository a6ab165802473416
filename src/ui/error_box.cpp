#include "error_box.h"

#include "ui/ui_host.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "hostos/environment.h"
#include "hostos/process.h"
#include "vantor/game_registry.h"

namespace vantorui {

namespace {

// A box needs a desktop to show on; with the dummy or offscreen driver (tests,
// headless runs) nobody could close it and the calling thread would hang.
bool desktop_video_driver() {
    std::string driver;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetCurrentVideoDriver() != nullptr) {
        driver = SDL_GetCurrentVideoDriver();
    } else if (const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); asked != nullptr && asked[0] != '\0') {
        // The first of a list is the one SDL tries first.
        driver = std::string(asked).substr(0, std::string(asked).find(','));
    } else if (hostos::environment_value("WAYLAND_DISPLAY")) {
        driver = "wayland";
    } else if (hostos::environment_value("DISPLAY")) {
        driver = "x11";
    }
    return driver == "x11" || driver == "wayland";
}

// The caller waits until the player closes the box. The box itself runs on a
// thread of its own so that a quit meanwhile (the window closed, a signal)
// frees the caller, usually the runtime's start-up thread, which the quit
// must join; SDL has no call that takes a shown box down.
void show_box_until_closed_or_quit(const char* text) {
    struct Box {
        std::mutex mutex;
        std::condition_variable closed_signal;
        bool closed = false;
    };
    auto box = std::make_shared<Box>();
    std::thread([box, message = std::string(text)] {
        // SDL's X11 box runs in a process it forks; it must not stay on the
        // desktop once the program is gone.
        hostos::ForkedChildrenEndWithThisThread box_process_ends_with_us;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Aeskyra - Vantored", message.c_str(), nullptr);
        std::lock_guard lock(box->mutex);
        box->closed = true;
        box->closed_signal.notify_all();
    }).detach();
    std::unique_lock lock(box->mutex);
    // Nothing signals the quit itself, so the wait looks again now and then.
    while (!box->closed && !vantor::exit_requested()) {
        box->closed_signal.wait_for(lock, std::chrono::milliseconds(50));
    }
}

}  // namespace

void print_error_line(const char* text) {
    std::printf("[ERROR] %s\n", text);
    std::fflush(stdout);
}

// The line comes first: a box on a desktop without a window manager may
// never be seen, and the line is all a player then has.
void show_error_box(const char* text) {
    print_error_line(text);
    show_error_box_only(text);
}

namespace {

std::atomic<MessageBoxDisplay> installed_display{nullptr};

}  // namespace

void set_message_box_display(MessageBoxDisplay display) {
    installed_display.store(display);
}

void show_error_box_only(const char* text) {
    if (MessageBoxDisplay display = installed_display.load()) {
        display(text);
    } else if (desktop_video_driver()) {
        show_box_until_closed_or_quit(text);
    }
}

}  // namespace vantorui
