#include "shell/services.h"

#include <atomic>

#include "port/game_port.h"
#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "ui/no_menu_ui.h"

namespace tollan64 {

namespace {

// Null until something is installed: the defaults then.
std::atomic<vantorui::UiServices*> installed_ui{nullptr};
std::atomic<PortServices*> installed_port{nullptr};

// The port reaches the UI installed for the run, whichever it is.
void set_ui_render_hooks() {
    shell_ui().set_render_hooks();
}

void show_ui_message_box(const char* text) {
    shell_ui().message_box(text);
}

}  // namespace

ShellServices default_shell_services() {
    static vantorui::NoMenuUi ui(
        {.stop_input_scan = stop_input_scan, .set_window_fullscreen = request_window_fullscreen});
    static GamePort port({.set_render_hooks = set_ui_render_hooks, .message_box = show_ui_message_box});
    return {.ui = &ui, .port = &port};
}

void install_shell_services(const ShellServices& services) {
    installed_ui.store(services.ui);
    installed_port.store(services.port);
}

vantorui::UiServices& shell_ui() {
    vantorui::UiServices* ui = installed_ui.load(std::memory_order_acquire);
    return ui != nullptr ? *ui : *default_shell_services().ui;
}

PortServices& shell_port() {
    PortServices* port = installed_port.load(std::memory_order_acquire);
    return port != nullptr ? *port : *default_shell_services().port;
}

}  // namespace tollan64
