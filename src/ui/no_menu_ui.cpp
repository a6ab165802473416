/*
 * Stands in for the menus when the program runs without them. It reports no input as captured,
 * lets the calls that concern contexts and rendering do nothing, and passes the remaining requests
 * straight to the shell, the graphics configuration or the error box.
 */
#include "ui/no_menu_ui.h"

#include <SDL.h>

#include "error_box.h"
#include "vantor/game_registry.h"
#include "veskor/graphics_config.h"

namespace vantorui {

NoMenuUi::NoMenuUi(ShellHooks shell) : shell_(shell) {}

void NoMenuUi::queue_event(const SDL_Event&) {}

bool NoMenuUi::is_context_capturing_input() {
    return false;
}

bool NoMenuUi::is_context_capturing_mouse() {
    return false;
}

void NoMenuUi::refresh_input_mode() {}

void NoMenuUi::open_quit_game_prompt() {
    vantor::request_exit();
}

void NoMenuUi::toggle_fullscreen() {
    // The whole configuration is read and written back with one field changed, so the other
    // options keep their values. A window mode other than Fullscreen counts as not fullscreen, so
    // the toggle leads from it to Fullscreen.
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

void NoMenuUi::message_box(const char* text) {
    show_error_box(text);
}

void NoMenuUi::show_pending_message_boxes() {}

void NoMenuUi::hide_all_contexts() {}

void NoMenuUi::set_render_hooks() {}

void NoMenuUi::on_graphics_init(std::uint32_t, bool) {}

}  // namespace vantorui
