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
#include <vector>

#include "vantor/mods/manifest.h"

namespace vantorui {

// One binding of a game input: its kind (0 none) and the key, button or
// axis it names.
struct UiInputBinding {
    std::uint32_t input_type = 0;
    std::int32_t input_id = 0;
};

// The debug page's warp chooser: areas, their scenes, their entrances.
struct UiWarpScene {
    std::int32_t number = 0;
    std::string name;
    std::vector<std::string> entrance_names;
};
struct UiWarpArea {
    std::string name;
    std::vector<UiWarpScene> scenes;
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
    // The input a running scan captured, taken once; 0 when none. Packed:
    // the input type in the low half, the id in the high half.
    virtual std::uint64_t take_scanned_input() = 0;

    // What the menus use; by default there is no dialog (a choice reads as
    // cancelled), nothing is saved and no binding is kept.
    using FileDialogCallback = std::function<void(bool success, const std::filesystem::path& path)>;
    // The system's dialog for one existing file, on the calling thread until
    // the player closes it; the callback runs once.
    virtual void open_file_dialog(const FileDialogCallback& callback) { callback(false, {}); }
    using MultipleFileDialogCallback =
        std::function<void(bool success, const std::vector<std::filesystem::path>& paths)>;
    // The same for any number of existing files.
    virtual void open_file_dialog_multiple(const MultipleFileDialogCallback& callback) { callback(false, {}); }
    // Writes every configuration file from the live settings.
    virtual void save_config() {}
    // What the controls page shows for a binding; empty for none.
    virtual std::string binding_display_name(UiInputBinding /*binding*/) { return {}; }
    virtual void start_input_scan(bool /*keyboard*/) {}
    virtual void stop_input_scan() {}

    // The game inputs as the controls page shows and edits them: inputs 0
    // to `input_count() - 1`, slots 0 and 1, the keyboard's or the
    // controller's table.
    virtual int input_count() { return 0; }
    // Empty outside the inputs.
    virtual std::string input_name(int /*input*/) { return {}; }
    virtual std::string input_enum_name(int /*input*/) { return {}; }
    // `input_count()` when no input has the name.
    virtual int input_from_enum_name(const std::string& /*name*/) { return input_count(); }
    virtual UiInputBinding input_binding(unsigned /*input*/, unsigned /*slot*/, bool /*keyboard*/) { return {}; }
    virtual void set_input_binding(unsigned /*input*/, unsigned /*slot*/, bool /*keyboard*/, UiInputBinding) {}
    virtual void reset_bindings_to_defaults(bool /*keyboard*/) {}
    virtual void reset_input_binding_to_default(unsigned /*input*/, bool /*keyboard*/) {}

    // Texture packs installed as mods, as the port switches them: whether
    // an option is a pack's on/off switch (one misdeclared is reported to
    // the player and is then an ordinary option), and the switch's effect
    // queued for the renderer. Without a port no option is one.
    virtual bool is_texture_pack_enable_option(const vantor::mods::ConfigOption& /*option*/) { return false; }
    virtual void queue_secondary_texture_pack_enable(const std::string& /*mod_id*/) {}
    virtual void queue_secondary_texture_pack_disable(const std::string& /*mod_id*/) {}

    // The game's warp table as the port has it; empty without a port.
    virtual std::vector<UiWarpArea> debug_warp_table() { return {}; }
    virtual void post_debug_warp_request(std::uint32_t /*area*/, std::uint32_t /*scene*/, std::uint32_t /*entrance*/) {}
    virtual void post_debug_time_request(std::uint8_t /*day*/, std::uint8_t /*hour*/, std::uint8_t /*minute*/) {}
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
