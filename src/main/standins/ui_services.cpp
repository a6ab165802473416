// The UI and its menus are still to come. Until then no menu captures input
// and no binding is scanned, events the UI would take are dropped, and a close
// of the window after the game started is taken as confirmed, since there is
// no prompt to ask with. Weak, so the UI's own definitions take over.
#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "shell/ui_services.h"
#include "vantor/game_registry.h"
#include "veskor/graphics_config.h"

namespace vantorui {

[[gnu::weak]] void queue_event(const SDL_Event&) {}
[[gnu::weak]] bool is_context_capturing_input() {
    return false;
}
[[gnu::weak]] void refresh_input_mode() {}
[[gnu::weak]] void drop_files(const std::vector<std::u16string>&) {}

}  // namespace vantorui

namespace tollan64 {

[[gnu::weak]] void open_quit_game_prompt() {
    vantor::request_exit();
}

// Without the renderer to follow the configuration, the window is asked
// directly.
[[gnu::weak]] void toggle_fullscreen() {
    veskor::renderer::GraphicsConfig config = veskor::read_graphics_config();
    const bool fullscreen = config.wm_option != veskor::renderer::WindowMode::Fullscreen;
    config.wm_option = fullscreen ? veskor::renderer::WindowMode::Fullscreen : veskor::renderer::WindowMode::Windowed;
    veskor::apply_graphics_config(config);
    request_window_fullscreen(fullscreen);
}

[[gnu::weak]] int get_scanned_input_index() {
    return -1;
}
[[gnu::weak]] void cancel_input_binding_scan() {
    stop_input_scan();
}
[[gnu::weak]] void refresh_mod_menu() {}

}  // namespace tollan64
