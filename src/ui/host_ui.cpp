#include "ui/host_ui.h"

#include "ui/input_routing.h"
#include "ui/ui_api.h"
#include "ui/ui_host.h"

namespace vantorui {

void HostUi::queue_event(const SDL_Event& event) {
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

void HostUi::register_ui_api_exports() {
    vantorui::register_ui_api_exports();
}

}  // namespace vantorui
