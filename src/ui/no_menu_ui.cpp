#include "ui/no_menu_ui.h"

#include <SDL.h>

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
#include "veskor/graphics_config.h"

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

NoMenuUi::NoMenuUi(ShellHooks shell) : shell_(shell) {}

void NoMenuUi::queue_event(const SDL_Event&) {}

bool NoMenuUi::is_context_capturing_input() {
    return false;
}

void NoMenuUi::refresh_input_mode() {}

void NoMenuUi::drop_files(const std::vector<std::u16string>&) {}

void NoMenuUi::open_quit_game_prompt() {
    vantor::request_exit();
}

void NoMenuUi::toggle_fullscreen() {
    veskor::renderer::GraphicsConfig config = veskor::read_graphics_config();
    const bool fullscreen = config.wm_option != veskor::renderer::WindowMode::Fullscreen;
    config.wm_option = fullscreen ? veskor::renderer::WindowMode::Fullscreen : veskor::renderer::WindowMode::Windowed;
    veskor::apply_graphics_config(config);
    shell_.set_window_fullscreen(fullscreen);
}

int NoMenuUi::get_scanned_input_index() {
    return -1;
}

void NoMenuUi::cancel_input_binding_scan() {
    shell_.stop_input_scan();
}

void NoMenuUi::refresh_mod_menu() {}

// The line comes first: a box on a desktop without a window manager may
// never be seen, and the line is all a player then has.
void NoMenuUi::message_box(const char* text) {
    std::printf("[ERROR] %s\n", text);
    std::fflush(stdout);
    if (desktop_video_driver()) {
        show_box_until_closed_or_quit(text);
    }
}

void NoMenuUi::hide_all_contexts() {}

void NoMenuUi::register_ui_api_exports() {}

void NoMenuUi::set_render_hooks() {}

void NoMenuUi::on_graphics_init(std::uint32_t, bool) {}

}  // namespace vantorui
