/*
 * Exposes the UI's free functions as methods of one object, so that a host can drive the UI
 * through it. Nearly every method forwards its arguments unchanged and keeps no state here. The
 * exceptions are the constructor, which registers the object for mod files, and the quit prompt,
 * which first checks that it can be shown.
 */
#include "ui/host_ui.h"

#include "config_menu.h"
#include "mod_menu.h"
#include "mod_installer.h"
#include "ui/prompt.h"

#include "ui/input_routing.h"
#include "ui/ui_api.h"
#include "ui/ui_host.h"
#include "vantor/game_registry.h"

namespace vantorui {

HostUi::HostUi() {
    // Registers the object by address, so it must stay alive and in place while that registration
    // stands.
    set_mod_files_receiver(this);
}

void HostUi::queue_event(const SDL_Event& event) {
    // The namespace qualifier matters in all these forwarders: a bare name would find the method
    // itself, and the call would recurse without end.
    vantorui::queue_event(event);
}

bool HostUi::is_context_capturing_input() {
    return vantorui::is_context_capturing_input();
}

bool HostUi::is_context_capturing_mouse() {
    return vantorui::is_context_capturing_mouse();
}

void HostUi::refresh_input_mode() {
    vantorui::refresh_input_mode();
}

void HostUi::message_box(const char* text) {
    vantorui::message_box(text);
}

void HostUi::show_pending_message_boxes() {
    vantorui::show_pending_message_boxes();
}

void HostUi::hide_all_contexts() {
    vantorui::hide_all_contexts();
}

void HostUi::set_render_hooks() {
    vantorui::set_render_hooks();
}

void HostUi::open_quit_game_prompt() {
    // Without a drawn settings menu there is nothing to ask with; the close
    // stands.
    if (prompt_parts().context.is_none() || get_config_menu_context_id().is_none()) {
        // Either context missing is enough to exit without asking; the return keeps the prompt
        // from being opened as well.
        vantor::request_exit();
        return;
    }
    vantorui::open_quit_game_prompt();
}

void HostUi::toggle_fullscreen() {
    vantorui::toggle_fullscreen();
}

void HostUi::window_stayed_windowed() {
    vantorui::window_stayed_windowed();
}

int HostUi::get_scanned_input_index() {
    return vantorui::get_scanned_input_index();
}

void HostUi::cancel_input_binding_scan() {
    vantorui::cancel_input_binding_scan();
}

void HostUi::refresh_mod_menu() {
    vantorui::refresh_mod_menu();
}

void HostUi::on_graphics_init(std::uint32_t msaa_support, bool sample_positions_supported) {
    vantorui::on_graphics_init(msaa_support, sample_positions_supported);
}

void HostUi::register_ui_api_exports() {
    vantorui::register_ui_api_exports();
}

void HostUi::drop_files(const std::vector<std::filesystem::path>& paths) {
    vantorui::drop_files(paths);
}

}  // namespace vantorui
