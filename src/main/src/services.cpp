/*
 * Joins the shell, the UI and the game port, and decides which UI and port the program uses.
 * install_shell_services stores the chosen ones, and shell_ui and shell_port hand them out,
 * falling back to built-in defaults while a pointer is null. ShellForUi works in the other
 * direction: the UI calls it, and it converts types and forwards to the shell's free functions.
 * The port gets plain functions that look up the current UI on every call.
 */
#include "shell/services.h"

#include <atomic>

#include "port/game_hooks.h"
#include "port/game_port.h"
#include "port/texture_packs.h"
#include "shell/config_files.h"
#include "shell/event_pump.h"
#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "shell/program_folder.h"
#include "ui/host_ui.h"
#include "ui/program_menus.h"
#include "ui/ui_shell.h"

namespace tollan64 {

namespace {

// Null until something is installed: the defaults then.
std::atomic<vantorui::UiServices*> installed_ui{nullptr};
// Not owned: nothing here deletes what is installed, so the installer must keep it alive for as
// long as it may be used.
std::atomic<PortServices*> installed_port{nullptr};

// The port reaches the UI installed for the run, whichever it is.
void set_ui_render_hooks() {
    shell_ui().set_render_hooks();
}

// The UI is looked up when the message is shown, so a caller that stored this function earlier
// still reaches the one installed by then.
void show_ui_message_box(const char* text) {
    shell_ui().message_box(text);
}

// What the UI and its menus use of the shell.
class ShellForUi final : public vantorui::UiShellServices {
public:
    std::filesystem::path asset_path(const std::string& name) override { return get_asset_path(name); }
    SDL_Window* window() override { return main_window; }
    // The tollan64:: prefix matters in these forwarders: the member hides the free function of the
    // same name, and an unqualified call here would call itself forever.
    void set_cursor_visible(bool visible) override { tollan64::set_cursor_visible(visible); }
    vantorui::UiInputBinding controller_binding(unsigned input, unsigned slot) override {
        const InputField field = get_input_binding(input, slot, InputDevice::Controller);
        return {field.input_type, field.input_id};
    }
    // Bindings cross to the UI with their type as a bare number, so this gives it the number to
    // compare with.
    std::uint32_t controller_button_type() override { return static_cast<std::uint32_t>(InputType::ControllerButton); }
    bool input_scan_running() override { return get_input_scan_state(); }
    // Collecting also clears the result, so a second call returns 0 until another input is
    // captured.
    std::uint64_t take_scanned_input() override { return tollan64::take_scanned_input(); }
    void open_file_dialog(const FileDialogCallback& callback) override { tollan64::open_file_dialog(callback); }
    void open_file_dialog_multiple(const MultipleFileDialogCallback& callback) override {
        tollan64::open_file_dialog_multiple(callback);
    }
    void save_config() override { tollan64::save_config(); }
    int input_count() override { return get_input_count(); }
    std::string input_name(int input) override {
        // get_input_name throws on a bad index; the UI gets an empty string instead, for -1 or 21
        // alike.
        return input >= 0 && input < get_input_count() ? get_input_name(input) : std::string();
    }
    std::string input_enum_name(int input) override {
        return input >= 0 && input < get_input_count() ? get_input_enum_name(input) : std::string();
    }
    // An unknown name comes back as input_count(), which the range checks in this class then turn
    // away.
    int input_from_enum_name(const std::string& name) override { return get_input_from_enum_name(name); }
    vantorui::UiInputBinding input_binding(unsigned input, unsigned slot, bool keyboard) override {
        // The range check keeps the lookup below from throwing. A slot of 2 or more needs no
        // check, as that lookup answers it with empty_binding.
        if (input >= static_cast<unsigned>(get_input_count())) return {};
        const InputField field = get_input_binding(input, slot, device(keyboard));
        return {field.input_type, field.input_id};
    }
    void set_input_binding(unsigned input, unsigned slot, bool keyboard, vantorui::UiInputBinding binding) override {
        // An input out of range is dropped without a word, as the shell's own setter does for a
        // bad slot.
        if (input >= static_cast<unsigned>(get_input_count())) return;
        tollan64::set_input_binding(input, slot, device(keyboard), {binding.input_type, binding.input_id});
    }
    void reset_bindings_to_defaults(bool keyboard) override {
        if (keyboard) {
            reset_keyboard_bindings_to_defaults();
        } else {
            reset_controller_bindings_to_defaults();
        }
    }
    void reset_input_binding_to_default(unsigned input, bool keyboard) override {
        if (input >= static_cast<unsigned>(get_input_count())) return;
        reset_single_input_binding_to_default(device(keyboard), static_cast<int>(input));
    }
    std::string binding_display_name(vantorui::UiInputBinding binding) override {
        return get_binding_display_name({binding.input_type, binding.input_id});
    }
    void start_input_scan(bool keyboard) override { tollan64::start_input_scan(device(keyboard)); }
    void stop_input_scan() override { tollan64::stop_input_scan(); }
    bool is_texture_pack_enable_option(const vantor::mods::ConfigOption& option) override {
        return renderer::is_texture_pack_enable_option(option, true, show_ui_message_box);
    }
    void queue_secondary_texture_pack_enable(const std::string& mod_id) override {
        renderer::queue_secondary_texture_pack_enable(mod_id);
    }
    void queue_secondary_texture_pack_disable(const std::string& mod_id) override {
        renderer::queue_secondary_texture_pack_disable(mod_id);
    }
    // Builds a fresh copy on every call, so the UI owns the result and can keep or change it
    // without touching the shell's table.
    std::vector<vantorui::UiWarpArea> debug_warp_table() override {
        std::vector<vantorui::UiWarpArea> areas;
        for (const DebugWarpArea& area : tollan64::debug_warp_table()) {
            // This reference is good only until the next emplace_back, which may move the
            // elements; it is not used beyond its own pass of the loop.
            vantorui::UiWarpArea& out = areas.emplace_back();
            out.name = area.name;
            for (const DebugWarpScene& scene : area.scenes) out.scenes.push_back({scene.number, scene.name, scene.entrance_names});
        }
        return areas;
    }
    void post_debug_warp_request(std::uint32_t area, std::uint32_t scene, std::uint32_t entrance) override {
        tollan64::post_debug_warp_request(area, scene, entrance);
    }
    void post_debug_time_request(std::uint8_t day, std::uint8_t hour, std::uint8_t minute) override {
        tollan64::post_debug_time_request(day, hour, minute);
    }

private:
    static InputDevice device(bool keyboard) { return keyboard ? InputDevice::Keyboard : InputDevice::Controller; }
};

}  // namespace

// The objects are built on the first call and live until the program exits, so later calls return
// the same pointers. Each call also registers shell_for_ui with the UI again, even when only one
// of the pointers is wanted.
ShellServices default_shell_services() {
    static vantorui::HostUi ui;
    static ShellForUi shell_for_ui;
    vantorui::set_ui_shell_services(&shell_for_ui);
    static GamePort port({.set_render_hooks = set_ui_render_hooks, .message_box = show_ui_message_box});
    return {.ui = &ui, .port = &port, .menus = &vantorui::program_menus()};
}

// The pointers are stored one by one, so a thread reading during the call can see the new UI with
// the old port. A null ui or port brings back the default for that one alone.
void install_shell_services(const ShellServices& services) {
    installed_ui.store(services.ui);
    installed_port.store(services.port);
    vantorui::set_ui_menus(services.menus);
}

vantorui::UiServices& shell_ui() {
    // Acquire pairs with the store in install_shell_services, so a thread that sees the pointer
    // also sees the object as it was set up before installing.
    vantorui::UiServices* ui = installed_ui.load(std::memory_order_acquire);
    return ui != nullptr ? *ui : *default_shell_services().ui;
}

PortServices& shell_port() {
    PortServices* port = installed_port.load(std::memory_order_acquire);
    return port != nullptr ? *port : *default_shell_services().port;
}

}  // namespace tollan64
