#pragma once
// What the application shell asks of the UI and its menus: its input layer
// hands over events and asks whether a menu takes the player's input, its
// event pump forwards the window's requests, and its start-up registers the
// UI's mod functions, shows errors and tells the menus about the renderer.
// The shell receives one implementation at start-up.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vantorui {

class UiServices {
public:
    virtual ~UiServices() = default;

    // A copy of the event for the UI's next frame.
    virtual void queue_event(const SDL_Event& event) = 0;
    // True while a shown menu or prompt takes the player's input.
    virtual bool is_context_capturing_input() = 0;
    // True while a shown menu or prompt takes the mouse.
    virtual bool is_context_capturing_mouse() = 0;
    virtual void refresh_input_mode() = 0;
    // Installs mods from the files of one drop on the window, their paths
    // as the window system gave their bytes. Returns at once.
    virtual void drop_files(const std::vector<std::filesystem::path>& paths) = 0;

    // Asked when the window is closed after the game started.
    virtual void open_quit_game_prompt() = 0;
    // Flips the window mode of the live graphics configuration.
    virtual void toggle_fullscreen() = 0;
    // The window asked for full screen and did not get it: the live
    // graphics configuration and the menu's copy go back to windowed.
    virtual void window_stayed_windowed() = 0;
    // The game input whose binding the controls menu scans, -1 when none.
    virtual int get_scanned_input_index() = 0;
    virtual void cancel_input_binding_scan() = 0;
    virtual void refresh_mod_menu() = 0;

    // The error display: a modal message box and a line on standard output.
    virtual void message_box(const char* text) = 0;
    // On the main thread's pump: the boxes raised where showing them would
    // have stopped the UI's frame; their lines were printed then.
    virtual void show_pending_message_boxes() = 0;
    // Hides every shown UI context (the launcher among them).
    virtual void hide_all_contexts() = 0;
    // Registers the UI functions offered to mods; once, before the
    // configuration is loaded.
    virtual void register_ui_api_exports() = 0;
    // Stores the UI's renderer hooks (set-up on the renderer's device, drawing
    // into each frame, release) where the renderer finds them; before the
    // renderer is set up.
    virtual void set_render_hooks() = 0;
    // After the renderer came up: takes its antialiasing support and the live
    // graphics configuration into the settings menu. `msaa_support`: 0 none,
    // 1 up to 2x, 2 up to 4x, 3 up to 8x; `sample_positions_supported`:
    // whether the device places its samples where it is told.
    virtual void on_graphics_init(std::uint32_t msaa_support, bool sample_positions_supported) = 0;
};

}  // namespace vantorui
