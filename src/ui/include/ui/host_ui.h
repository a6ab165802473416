#pragma once
// The UI's services as the shell receives them: the UI host's own for
// events, captures, the input mode, hiding, errors and the renderer's
// hooks, the settings menu's for the quit prompt, the window mode, the
// binding scan and the renderer's start, the mod menu's for its refresh,
// and the mods' UI functions.
#include "ui/ui_services.h"

namespace vantorui {

class HostUi final : public UiServices {
public:
    // The services the mod menu's Install hands its files to.
    HostUi();

    void queue_event(const SDL_Event& event) override;
    bool is_context_capturing_input() override;
    bool is_context_capturing_mouse() override;
    void refresh_input_mode() override;
    void message_box(const char* text) override;
    void show_pending_message_boxes() override;
    void hide_all_contexts() override;
    void set_render_hooks() override;
    // The settings menu's prompt; Quit ends the program. Without a drawn
    // settings menu the close ends the program at once.
    void open_quit_game_prompt() override;
    // Through the settings menu's copy of the graphics configuration, which
    // the render context follows.
    void toggle_fullscreen() override;
    void window_stayed_windowed() override;
    int get_scanned_input_index() override;
    void cancel_input_binding_scan() override;
    // The mod menu looks at the game state again at its next update.
    void refresh_mod_menu() override;
    void on_graphics_init(std::uint32_t msaa_support, bool sample_positions_supported) override;
    void register_ui_api_exports() override;
    // The mod installer.
    void drop_files(const std::vector<std::filesystem::path>& paths) override;
};

}  // namespace vantorui
