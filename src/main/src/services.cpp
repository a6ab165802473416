#include "shell/services.h"

#include <atomic>

#include "port/blank_port.h"
#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "ui/no_menu_ui.h"

namespace tollan64 {

namespace {

// Null until something is installed: the defaults then.
std::atomic<vantorui::UiServices*> installed_ui{nullptr};
std::atomic<PortServices*> installed_port{nullptr};

int window_refresh_rate() {
    return published_window_state().refresh_rate;
}

}  // namespace

ShellServices default_shell_services() {
    static vantorui::NoMenuUi ui(
        {.stop_input_scan = stop_input_scan, .set_window_fullscreen = request_window_fullscreen});
    static BlankPort port(window_refresh_rate);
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
