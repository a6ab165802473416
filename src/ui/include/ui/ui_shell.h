#pragma once
// What the UI needs of the application shell, handed over once at start-up
// (the mirror of the shell receiving the UI's services): where the assets
// are, the program's window, the cursor, and the input layer's bindings and
// binding scan. The UI and its menus include nothing of the shell itself.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vantorui {

// One binding of a game input: its kind (0 none) and the key, button or
// axis it names.
struct UiInputBinding {
    std::uint32_t input_type = 0;
    std::int32_t input_id = 0;
};

// The game inputs the UI itself reads the controller bindings of.
inline constexpr unsigned toggle_menu_input = 18;
inline constexpr unsigned accept_menu_input = 19;
inline constexpr unsigned apply_menu_input = 20;

class UiShellServices {
public:
    virtual ~UiShellServices() = default;

    // A file of the program's installed assets.
    virtual std::filesystem::path asset_path(const std::string& name) = 0;
    // The program's window; null when there is none.
    virtual SDL_Window* window() = 0;
    virtual void set_cursor_visible(bool visible) = 0;
    // Slot 0 or 1 of the controller table.
    virtual UiInputBinding controller_binding(unsigned input, unsigned slot) = 0;
    // The input type a controller button binding has.
    virtual std::uint32_t controller_button_type() = 0;
    virtual bool input_scan_running() = 0;
    // The input a running scan captured, taken once; 0 when none.
    virtual std::uint64_t take_scanned_input() = 0;

    // What the menus use; by default there is no dialog (a choice reads as
    // cancelled), nothing is saved and no binding is kept.
    using FileDialogCallback = std::function<void(bool success, const std::filesystem::path& path)>;
    // The system's dialog for one existing file, on the calling thread until
    // the player closes it; the callback runs once.
    virtual void open_file_dialog(const FileDialogCallback& callback) { callback(false, {}); }
    // Writes every configuration file from the live settings.
    virtual void save_config() {}
    // What the controls page shows for a binding; empty for none.
    virtual std::string binding_display_name(UiInputBinding /*binding*/) { return {}; }
    virtual void start_input_scan(bool /*keyboard*/) {}
    virtual void stop_input_scan() {}
    // `scanned` in the packed form `take_scanned_input` gives.
    virtual void set_scanned_binding(unsigned /*input*/, unsigned /*slot*/, bool /*keyboard*/,
                                     std::uint64_t /*scanned*/) {}
};

// Null restores the default, `NoShellServices`.
void set_ui_shell_services(UiShellServices* services);
UiShellServices& ui_shell();

// For the UI on its own (tests, tools): assets from "assets" beside the
// working folder, no window, no bindings, never a scan.
class NoShellServices final : public UiShellServices {
public:
    std::filesystem::path asset_path(const std::string& name) override { return std::filesystem::path("assets") / name; }
    SDL_Window* window() override { return nullptr; }
    void set_cursor_visible(bool) override {}
    UiInputBinding controller_binding(unsigned, unsigned) override { return {}; }
    std::uint32_t controller_button_type() override { return 0; }
    bool input_scan_running() override { return false; }
    std::uint64_t take_scanned_input() override { return 0; }
};

}  // namespace vantorui
