#include "shell/services.h"

#include <atomic>

#include "port/game_port.h"
#include "shell/config_files.h"
#include "shell/event_pump.h"
#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "shell/program_folder.h"
#include "ui/host_ui.h"
#include "ui/ui_shell.h"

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

// What the UI and its menus use of the shell.
class ShellForUi final : public vantorui::UiShellServices {
public:
    std::filesystem::path asset_path(const std::string& name) override { return get_asset_path(name); }
    SDL_Window* window() override { return main_window; }
    void set_cursor_visible(bool visible) override { tollan64::set_cursor_visible(visible); }
    vantorui::UiInputBinding controller_binding(unsigned input, unsigned slot) override {
        const InputField field = get_input_binding(input, slot, InputDevice::Controller);
        return {field.input_type, field.input_id};
    }
    std::uint32_t controller_button_type() override { return static_cast<std::uint32_t>(InputType::ControllerButton); }
    bool input_scan_running() override { return get_input_scan_state(); }
    std::uint64_t take_scanned_input() override { return tollan64::take_scanned_input(); }
    void open_file_dialog(const FileDialogCallback& callback) override { tollan64::open_file_dialog(callback); }
    void save_config() override { tollan64::save_config(); }
    std::string binding_display_name(vantorui::UiInputBinding binding) override {
        return get_binding_display_name({binding.input_type, binding.input_id});
    }
    void start_input_scan(bool keyboard) override {
        tollan64::start_input_scan(keyboard ? InputDevice::Keyboard : InputDevice::Controller);
    }
    void stop_input_scan() override { tollan64::stop_input_scan(); }
    void set_scanned_binding(unsigned input, unsigned slot, bool keyboard, std::uint64_t scanned) override {
        const InputField field{static_cast<std::uint32_t>(scanned), static_cast<std::int32_t>(scanned >> 32)};
        set_input_binding(input, slot, keyboard ? InputDevice::Keyboard : InputDevice::Controller, field);
    }
};

}  // namespace

ShellServices default_shell_services() {
    static vantorui::HostUi ui({.stop_input_scan = stop_input_scan, .set_window_fullscreen = request_window_fullscreen});
    static ShellForUi shell_for_ui;
    vantorui::set_ui_shell_services(&shell_for_ui);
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
